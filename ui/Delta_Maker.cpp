/*
 * Prepares deltas on a background thread while the window's thread polls how far they have come.
 * Each run has its own TJob, shared by the two threads, whose atomics carry the percentage one way
 * and the wish to stop the other. Stopping is cooperative: the progress callback throws, which
 * unwinds the calculation at its next report.
 */
#include "Delta_Maker.h"

#include <functional>
#include <new>

namespace trailscope {

namespace {

// Thrown from the delta's progress once its job is stopped.
struct TDelta_Stopped {};

} // namespace

TDelta_Maker::TDelta_Maker(QObject* parent) : QObject(parent), work_(this) {
    timer_.setInterval(Progress_Ms);
    connect(&timer_, &QTimer::timeout, this, [this] { emit Progress(Percent()); });
}

// Stop only raises the flag. The wait is in the destructor of work_, which is declared last and so
// is destroyed first, while the other members still exist.
TDelta_Maker::~TDelta_Maker() {
    Stop();
}

int TDelta_Maker::Percent() const {
    return job_ ? job_->Percent.load(std::memory_order_relaxed) : 0;
}

template <typename TMake, typename TDeliver> void TDelta_Maker::Run(TMake make, TDeliver deliver) {
    Stop();
    auto job = std::make_shared<TJob>();
    job_ = job;
    // Holds its own job and not job_, so a stopped run that is still winding down cannot write its
    // percentage into its successor.
    const std::function<void(double)> progress = [job](double done) {
        if (job->Stopped.load(std::memory_order_relaxed))
            throw TDelta_Stopped{};
        // done runs from 0 to 1 and is cut, not rounded: 0.375 is stored as 37.
        job->Percent.store(static_cast<int>(done * 100), std::memory_order_relaxed);
    };
    work_.Run([this, make, deliver, progress]() -> TBackground_Work::TDelivery {
        QString failure;
        try {
            auto made = make(progress);
            return [this, made, deliver] {
                job_.reset();
                timer_.stop();
                deliver(made);
            };
        } catch (const TDelta_Stopped&) {
            return {}; // whoever stopped it has said so
        } catch (const TDelta_Error& error) {
            failure = QString::fromUtf8(error.what());
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("there is not enough memory for the delta of these ghosts");
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Like the delivery of a result, this runs on the window's thread, so it may touch the
        // timer and emit.
        return [this, failure] {
            job_.reset();
            timer_.stop();
            emit Failed(failure);
        };
    });
    timer_.start();
    // Comes after work_.Run, when Running() is already true, so a listener can offer a cancel
    // without waiting for the first tick.
    emit Progress(0);
}

void TDelta_Maker::Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                         std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                         TDelta_Options options) {
    Run(
        [reference, reference_race, other, other_race, options](const std::function<void(double)>& progress) {
            TDelta_Options told = options;
            told.Progress = progress;
            return Prepare_Delta(reference, reference_race, other, other_race, told);
        },
        [this](const std::shared_ptr<const TPrepared_Delta>& made) { emit Made(made); });
}

void TDelta_Maker::Start_Field(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                               std::vector<TField_Other> others) {
    Run(
        [reference, reference_race, others](const std::function<void(double)>& progress) {
            return Prepare_Field(reference, reference_race, others, progress);
        },
        [this](const std::shared_ptr<const TPrepared_Field>& made) { emit Field_Made(made); });
}

void TDelta_Maker::Cancel() {
    if (!Running())
        return;
    Stop();
    emit Cancelled();
}

void TDelta_Maker::Stop() {
    if (job_)
        job_->Stopped.store(true, std::memory_order_relaxed);
    job_.reset();
    timer_.stop();
    work_.Drop();
}

} // namespace trailscope
