#pragma once

// The time delta between the track view's two ghosts, with what the window draws from it, made
// off the window's thread.

#include "Background_Work.h"
#include "Prepared_Delta.h"

#include <QObject>
#include <QString>

#include <memory>

namespace trailscope {

// Makes one delta at a time; starting another drops the one before, whose result is then left
// unsaid.
class TDelta_Maker final : public QObject {
    Q_OBJECT

  public:
    explicit TDelta_Maker(QObject* parent) : QObject(parent), work_(this) {}

    void Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
               std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
               const TDelta_Options& options);
    // Drops a running one without a word.
    void Stop() { work_.Drop(); }
    bool Running() const { return work_.Running(); }

  signals:
    void Made(std::shared_ptr<const TPrepared_Delta> made);
    // Why no delta can be made, for the user.
    void Failed(const QString& message);

  private:
    // Waits for what still runs (a delta cannot be stopped halfway).
    TBackground_Work work_;
};

} // namespace trailscope
