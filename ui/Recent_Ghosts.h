#pragma once

// The ghosts opened last and the folder of the last one chosen, kept across runs in the user's
// settings (~/.config/trailscope/trailscope.conf), their names as bytes.

#include "File_Name.h"

#include <QStringList>

#include <vector>

namespace trailscope {

class TRecent_Ghosts {
  public:
    static constexpr std::size_t Limit = 8;

    // What an earlier run kept.
    void Load();
    // Newest first.
    const std::vector<TFile_Name>& Files() const { return files_; }
    QStringList Shown() const;
    bool Empty() const { return files_.empty(); }
    // A ghost that opened goes to the top; one that is gone leaves the list. Returns whether the
    // list changed.
    bool Remember(const TFile_Name& file, bool opened);

    // The folder of the last ghost chosen, in this run or an earlier one; empty when none.
    TFile_Name Stored_Folder() const;
    void Store_Folder(const TFile_Name& folder);

  private:
    std::vector<TFile_Name> files_;
};

} // namespace trailscope
