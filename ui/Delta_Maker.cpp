#include "Delta_Maker.h"

#include <QThread>

#include <new>

namespace trailscope {

TDelta_Maker::TDelta_Maker(QObject* parent) : QObject(parent) {}

TDelta_Maker::~TDelta_Maker() {
    Stop();
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
}

void TDelta_Maker::Start(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                         std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                         const TDelta_Options& options) {
    auto job = std::make_shared<TJob>();
    job_ = job;
    QThread* thread = QThread::create([this, job, reference, reference_race, other, other_race, options] {
        std::shared_ptr<TDelta_Made> made;
        QString failure;
        try {
            auto delta = std::make_shared<const TTime_Delta>(
                Compute_Delta(reference, reference_race, other, other_race, options));
            made = std::make_shared<TDelta_Made>();
            made->Start = Compared_Start(reference_race, *delta);
            made->Curve = std::make_shared<const TDelta_Curve>(Delta_Curve(*delta));
            made->Slip =
                std::make_shared<const TSlip_Colouring>(Slip_Colouring(*reference, made->Start, *delta));
            made->Delta = std::move(delta);
        } catch (const TDelta_Error& error) {
            made.reset();
            failure = QString::fromUtf8(error.what());
        } catch (const std::bad_alloc&) {
            made.reset();
            failure = QStringLiteral("there is not enough memory for the delta of these ghosts");
        } catch (const std::exception& error) {
            made.reset();
            failure = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, made, failure] {
                if (job != job_)
                    return; // dropped meanwhile
                job_.reset();
                if (made)
                    emit Made(made);
                else
                    emit Failed(failure);
            },
            Qt::QueuedConnection);
    });
    threads_.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        std::erase(threads_, thread);
        thread->deleteLater();
    });
    thread->start();
}

void TDelta_Maker::Stop() {
    job_.reset();
}

} // namespace trailscope
