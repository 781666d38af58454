#pragma once

// File names in the window: the bytes the system knows a file by, beside the text shown for
// it. A name that is not UTF-8 shows with U+FFFD and still opens its file, since the window
// keeps the bytes wherever it keeps the name.

#include <QString>

#include <optional>
#include <string>

class QFileDialog;
class QUrl;

namespace trailscope {

struct TFile_Name {
    QString Shown;     // for people; bytes that are not UTF-8 show as U+FFFD
    std::string Bytes; // what the system opens: the user's bytes on Linux, UTF-8 on Windows

    static TFile_Name From_Bytes(std::string bytes);
    // A name that Qt gives (a dialog, a setting of an older version): Qt's encoding of it.
    static TFile_Name From_Shown(const QString& shown);
    // A local file's URL, as a drop brings it: the bytes it was made of, not its decoded text.
    static std::optional<TFile_Name> From_Url(const QUrl& url);

    bool Empty() const { return Bytes.empty(); }
    // The folder with its last "/", or empty for a bare file name.
    TFile_Name Folder() const;
    // The name without its folder.
    TFile_Name Leaf() const;
    TFile_Name operator+(const TFile_Name& more) const { return {Shown + more.Shown, Bytes + more.Bytes}; }
    bool operator==(const TFile_Name& other) const { return Bytes == other.Bytes; }
};

// A folder that Qt's own file dialog can start in, for as long as this object lives. Qt holds
// names as text, so it cannot reach a folder whose name is not UTF-8; there the dialog is shown
// the folder through a descriptor held open (/proc/self/fd/N), and a name chosen in it is
// mapped back to the folder's bytes.
class TDialog_Folder {
  public:
    explicit TDialog_Folder(const TFile_Name& folder);
    ~TDialog_Folder();
    TDialog_Folder(const TDialog_Folder&) = delete;
    TDialog_Folder& operator=(const TDialog_Folder&) = delete;

    // Sets the dialog's folder, and the file name offered in it, if any.
    void Show_In(QFileDialog& dialog, const std::optional<TFile_Name>& offered = std::nullopt);
    // The file that a name the dialog gave stands for; an offered name keeps its bytes.
    TFile_Name Chosen(const QString& chosen) const;
    // What the dialog is given as the folder.
    const QString& Path() const { return path_; }

  private:
    TFile_Name folder_; // without its last "/"
    QString path_;
    int descriptor_ = -1;
    std::optional<TFile_Name> offered_;
};

} // namespace trailscope
