/*
 * Runs one library scan in a background thread and tells the window how it goes. Start, Cancel and
 * the timer work on the window's side, the worker on its own, and the two meet only in the atomics
 * of a shared TJob. The worker ends by returning a delivery, which clears the job, stops the timer
 * and emits the outcome.
 */
#include "Library_Scanner.h"

#include "Qt_Text.h"
#include "Single_Byte_Text.h"

namespace trailscope {

namespace {

// Thrown from the scan's progress to stop it: the library rolls back what it did.
struct TScan_Cancelled {};

} // namespace

TLibrary_Scanner::TLibrary_Scanner(QObject* parent) : QObject(parent), work_(this) {
    timer_.setInterval(Progress_Ms);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (job_)
            emit Progress(static_cast<int>(job_->Done.load()), static_cast<int>(job_->Total.load()));
    });
}

TLibrary_Scanner::~TLibrary_Scanner() {
    Stop();
}

void TLibrary_Scanner::Start(const std::string& library_file, std::vector<std::string> folders) {
    Stop();
    auto job = std::make_shared<TJob>();
    job_ = job;
    work_.Run([this, job, library_file, folders = std::move(folders)]() -> TBackground_Work::TDelivery {
        TScan_Report report;
        QString failure, aside;
        try {
            std::unique_ptr<TLibrary> library;
            try {
                library = std::make_unique<TLibrary>(library_file, true);
            } catch (const TLibrary_Damaged&) {
                aside = Utf8_To_QString(Readable_Text(TLibrary::Set_Aside(library_file)));
                library = std::make_unique<TLibrary>(library_file, true);
            }
            // The worker writes its counts here and the timer reads them, so no signal is sent per
            // file. A cancel is noticed at the next progress call, not in the middle of a step.
            report = library->Scan(folders, [&](std::size_t done, std::size_t total) {
                job->Done = done;
                job->Total = total;
                if (job->Cancelled)
                    throw TScan_Cancelled{};
            });
        } catch (const TScan_Cancelled&) {
            return {}; // the window was told when it cancelled
        } catch (const std::exception& error) {
            failure = Utf8_To_QString(error.what());
        }
        if (!failure.isEmpty())
            return [this, failure] {
                job_.reset();
                timer_.stop();
                emit Failed(failure);
            };
        return [this, report = std::move(report), aside] {
            job_.reset();
            timer_.stop();
            emit Finished(report, aside);
        };
    });
    timer_.start();
    emit Progress(0, 0);
}

// Without a job there is nothing to cancel, so a click that comes after the scan's end emits
// nothing.
void TLibrary_Scanner::Cancel() {
    if (!job_)
        return;
    Stop();
    emit Cancelled();
}

// The flag is set before the pointer is let go, as the worker sees it through its own copy of the
// pointer.
void TLibrary_Scanner::Stop() {
    if (job_)
        job_->Cancelled = true;
    job_.reset();
    work_.Drop();
    timer_.stop();
}

} // namespace trailscope
