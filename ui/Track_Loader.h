#pragma once

// A ghost's track built off the window's thread: the records read through the ghost's source,
// how far the reading has come, and a way to stop it. A ghost of 4 GiB takes seconds to read;
// the window stays live meanwhile.

#include "Background_Work.h"
#include "Ghost_Source.h"
#include "Prepared_Track.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace trailscope {

// Thrown inside a build that was cancelled.
struct TBuild_Cancelled {};

// How far a build has come: written by its thread, read by the window.
struct TBuild_Progress {
    std::atomic<std::uint64_t> Records_Read{0};
    std::atomic<bool> Cancelled{false};
    // Throws TBuild_Cancelled once cancelled.
    void Check() const;
};

// A ghost read through another: the records come in blocks of at most a stream's size, even from
// an image held whole, each counted, and the walk ends with TBuild_Cancelled between two blocks
// once cancelled.
class TWatched_Source final : public TGhost_Source {
  public:
    TWatched_Source(const TGhost_Source& ghost, TBuild_Progress& progress);
    void For_Each_Block(const TVisit& visit) const override;

  private:
    const TGhost_Source& ghost_;
    TBuild_Progress& progress_;
};

// Builds the track of one ghost at a time; starting another drops the one before.
class TTrack_Loader final : public QObject {
    Q_OBJECT

  public:
    static constexpr int Progress_Ms = 100;

    // with_index: the track is the one under the pointer (Prepare_Track).
    TTrack_Loader(bool with_index, QObject* parent);
    // Stops what runs and waits for it.
    ~TTrack_Loader() override;

    void Start(std::unique_ptr<TGhost_Source> ghost);
    // The user's cancel: Cancelled is emitted at once, the build stops soon after.
    void Cancel();
    // Drops a running build without a word.
    void Stop();
    bool Running() const { return work_.Running(); }
    // Of the records read, 0 to 100; 100 while the picture's lists are made.
    int Percent() const;

  signals:
    void Progress(int percent);
    void Built(std::shared_ptr<const TPrepared_Track> track);
    void Failed(const QString& message);
    void Cancelled();

  private:
    struct TJob {
        std::unique_ptr<TGhost_Source> Ghost;
        TBuild_Progress Progress;
    };
    void Finish(std::shared_ptr<const TPrepared_Track> track, const QString& failure);

    bool with_index_;
    std::shared_ptr<TJob> job_; // the build whose result is wanted
    QTimer timer_;
    TBackground_Work work_;
};

} // namespace trailscope
