#pragma once

// A scan of the ghost library off the window's thread, with how far it has come and Cancel: a
// cancelled scan leaves the library file as it was (the library rolls the scan back), a finished
// one as the command line's would. A damaged library file is set aside and built anew, as
// "trailscope-cli library scan" does.

#include "Background_Work.h"
#include "Library.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace trailscope {

class TLibrary_Scanner final : public QObject {
    Q_OBJECT

  public:
    static constexpr int Progress_Ms = 100;

    explicit TLibrary_Scanner(QObject* parent);
    // Stops what runs and waits for it.
    ~TLibrary_Scanner() override;

    // Drops a scan running already: the new one waits for the file to be free.
    void Start(const std::string& library_file, std::vector<std::string> folders);
    // Cancelled is emitted at once; the scan rolls back soon after.
    void Cancel();
    bool Running() const { return work_.Running(); }

  signals:
    // Files read and found; total 0 while the folders are walked.
    void Progress(int done, int total);
    // set_aside: where a damaged library was moved before the scan built it anew, else empty.
    void Finished(const TScan_Report& report, const QString& set_aside);
    void Failed(const QString& message);
    void Cancelled();

  private:
    struct TJob {
        std::atomic<std::size_t> Done{0}, Total{0};
        std::atomic<bool> Cancelled{false};
    };
    void Stop();

    std::shared_ptr<TJob> job_;
    QTimer timer_;
    TBackground_Work work_;
};

} // namespace trailscope
