/*
 * Builds a ghost's track in background work and reports progress, success, failure or cancelling
 * by signals. Start makes a job that the loader and the work share; the watched source counts
 * records into it and looks for its cancel flag. The work hands back a call to Finish, which
 * clears the job and then emits the outcome.
 */
#include "Track_Loader.h"

#include "Ghost_Layout.h"

#include <algorithm>
#include <new>

namespace trailscope {

namespace {

// As a stream's block: a cancel is seen within a fraction of a millisecond.
constexpr std::size_t Chunk_Records = 4096;

} // namespace

void TBuild_Progress::Check() const {
    // Relaxed order is enough: the flag guards no other data.
    if (Cancelled.load(std::memory_order_relaxed))
        throw TBuild_Cancelled{};
}

TWatched_Source::TWatched_Source(const TGhost_Source& ghost, TBuild_Progress& progress)
    : TGhost_Source(ghost.Kind()), ghost_(ghost), progress_(progress) {
    header_ = ghost.Header();
    race_ = ghost.Race();
    record_count_ = ghost.Record_Count();
}

void TWatched_Source::For_Each_Block(const TVisit& visit) const {
    ghost_.For_Each_Block([&](const std::uint8_t* records, std::size_t count) {
        // A block of 10000 records is passed on as 4096, 4096 and 1808.
        for (std::size_t done = 0; done < count;) {
            progress_.Check();
            const std::size_t n = std::min(Chunk_Records, count - done);
            visit(records + done * Record_Size, n);
            done += n;
            progress_.Records_Read.fetch_add(n, std::memory_order_relaxed);
        }
    });
}

TTrack_Loader::TTrack_Loader(bool with_index, QObject* parent)
    : QObject(parent), with_index_(with_index), work_(this) {
    timer_.setInterval(Progress_Ms);
    connect(&timer_, &QTimer::timeout, this, [this] { emit Progress(Percent()); });
}

TTrack_Loader::~TTrack_Loader() {
    Stop();
}

void TTrack_Loader::Start(std::unique_ptr<TGhost_Source> ghost) {
    Stop();
    auto job = std::make_shared<TJob>();
    job->Ghost = std::move(ghost);
    job_ = job;
    const bool with_index = with_index_;
    // The work holds its own share of the job, so the ghost and the progress outlive Stop letting
    // go of it.
    work_.Run([this, job, with_index]() -> TBackground_Work::TDelivery {
        std::shared_ptr<const TPrepared_Track> track;
        QString failure;
        try {
            const TWatched_Source watched(*job->Ghost, job->Progress);
            // The check goes along to Prepare_Track as well, since the watched source can stop
            // only the reading.
            track = Prepare_Track(Build_Track(watched), with_index, [&] { job->Progress.Check(); });
        } catch (const TBuild_Cancelled&) {
            return {}; // the window was told when it cancelled
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("There is not enough memory for this ghost's %1 records.")
                          .arg(job->Ghost->Record_Count());
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        return [this, track, failure] { Finish(track, failure); };
    });
    timer_.start();
    emit Progress(0);
}

void TTrack_Loader::Finish(std::shared_ptr<const TPrepared_Track> track, const QString& failure) {
    // Cleared before the signals, so that a slot may call Start without its new job being lost
    // here.
    job_.reset();
    timer_.stop();
    if (track)
        emit Built(std::move(track));
    else
        emit Failed(failure);
}

void TTrack_Loader::Cancel() {
    if (!job_)
        return;
    Stop();
    emit Cancelled();
}

void TTrack_Loader::Stop() {
    // Set while the job is still at hand: this flag is what makes the build throw.
    if (job_)
        job_->Progress.Cancelled = true;
    job_.reset();
    work_.Drop();
    timer_.stop();
}

int TTrack_Loader::Percent() const {
    if (!job_)
        return 0;
    const std::uint64_t records = job_->Ghost->Record_Count();
    // Multiplied before dividing, as whole numbers: 5000 of 12000 records give 41.
    return records == 0 ? 100 : static_cast<int>(job_->Progress.Records_Read * 100 / records);
}

} // namespace trailscope
