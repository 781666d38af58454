#pragma once

// The time delta between the track view's two ghosts, with what the window draws from it, made
// off the window's thread: how far it has come, and a way to stop it.

#include "Background_Work.h"
#include "Prepared_Delta.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

namespace trailscope {

// Makes one delta at a time; starting another stops the one before, whose result is then left
// unsaid.
class TDelta_Maker final : public QObject {
    Q_OBJECT

  public:
    static constexpr int Progress_Ms = 100;

    explicit TDelta_Maker(QObject* parent);
    // Stops what runs and waits for it: at once, as the delta checks for a stop as it goes.
    ~TDelta_Maker() override;

    void Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
               std::shared_ptr<const TTrack> other, const TGhost_Race& other_race, TDelta_Options options);
    // Several others' deltas, those known kept: Field_Made.
    void Start_Field(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                     std::vector<TField_Other> others);
    // The user's cancel: Cancelled is emitted at once, the work stops soon after.
    void Cancel();
    // Stops a running one without a word.
    void Stop();
    bool Running() const { return work_.Running(); }
    // How far the running one has come, 0 to 100.
    int Percent() const;

  signals:
    void Progress(int percent);
    void Made(std::shared_ptr<const TPrepared_Delta> made);
    void Field_Made(std::shared_ptr<const TPrepared_Field> made);
    // Why no delta can be made, for the user.
    void Failed(const QString& message);
    void Cancelled();

  private:
    // Runs make off the window's thread, its progress counted; deliver takes its result.
    template <typename TMake, typename TDeliver> void Run(TMake make, TDeliver deliver);
    struct TJob {
        std::atomic<int> Percent{0};
        std::atomic<bool> Stopped{false};
    };
    std::shared_ptr<TJob> job_; // the one whose result is wanted
    QTimer timer_;
    TBackground_Work work_;
};

} // namespace trailscope
