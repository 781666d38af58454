#pragma once

// The time delta between the track view's two ghosts made off the window's thread, with what the
// window draws from it: at a million records the delta takes a third of a second and reading its
// samples for the plot and the map as long again, so the window stays live meanwhile.

#include "Delta.h"
#include "Delta_Colouring.h"
#include "Delta_Drawing.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QThread;

namespace trailscope {

// A delta and what is drawn from it.
struct TDelta_Made {
    std::shared_ptr<const TTime_Delta> Delta;
    std::shared_ptr<const TDelta_Curve> Curve;
    std::shared_ptr<const TSlip_Colouring> Slip; // of the reference's track
    std::uint32_t Start = 0;                     // Compared_Start
};

// Makes one delta at a time; starting another drops the one before, whose result is then left
// unsaid.
class TDelta_Maker final : public QObject {
    Q_OBJECT

  public:
    explicit TDelta_Maker(QObject* parent);
    // Waits for what still runs (a delta cannot be stopped halfway).
    ~TDelta_Maker() override;

    void Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
               std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
               const TDelta_Options& options);
    // Drops a running one without a word.
    void Stop();
    bool Running() const { return job_ != nullptr; }

  signals:
    void Made(std::shared_ptr<const TDelta_Made> made);
    // Why no delta can be made, for the user.
    void Failed(const QString& message);

  private:
    struct TJob {};
    std::shared_ptr<TJob> job_;     // the one whose result is wanted
    std::vector<QThread*> threads_; // every one not yet ended, the dropped ones too
};

} // namespace trailscope
