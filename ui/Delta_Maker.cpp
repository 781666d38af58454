#include "Delta_Maker.h"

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

TDelta_Maker::~TDelta_Maker() {
    Stop();
}

int TDelta_Maker::Percent() const {
    return job_ ? job_->Percent.load(std::memory_order_relaxed) : 0;
}

void TDelta_Maker::Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                         std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                         TDelta_Options options) {
    Stop();
    auto job = std::make_shared<TJob>();
    job_ = job;
    options.Progress = [job](double done) {
        if (job->Stopped.load(std::memory_order_relaxed))
            throw TDelta_Stopped{};
        job->Percent.store(static_cast<int>(done * 100), std::memory_order_relaxed);
    };
    work_.Run([this, reference, reference_race, other, other_race, options]() -> TBackground_Work::TDelivery {
        QString failure;
        try {
            auto made = Prepare_Delta(reference, reference_race, other, other_race, options);
            return [this, made] {
                job_.reset();
                timer_.stop();
                emit Made(made);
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
        return [this, failure] {
            job_.reset();
            timer_.stop();
            emit Failed(failure);
        };
    });
    timer_.start();
    emit Progress(0);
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
