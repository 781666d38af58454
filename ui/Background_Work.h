#pragma once

// Work run off the window's thread, one wanted at a time: a new run drops the one before, whose
// result is then left unsaid, as is that of a dropped one. Reading a large ghost or making its
// delta takes seconds; the window stays live meanwhile.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace trailscope {

class TBackground_Work {
  public:
    // Results are delivered on owner's thread; owner outlives this.
    explicit TBackground_Work(QObject* owner) : owner_(owner) {}
    // Waits for every run not yet ended, the dropped ones too.
    ~TBackground_Work();
    TBackground_Work(const TBackground_Work&) = delete;
    TBackground_Work& operator=(const TBackground_Work&) = delete;

    // work runs in a thread of its own and returns what to do with its result on the owner's
    // thread (or nothing, to say nothing), which is done unless the run was dropped meanwhile.
    using TDelivery = std::function<void()>;
    void Run(std::function<TDelivery()> work);
    void Drop() { wanted_.reset(); }
    bool Running() const { return wanted_ != nullptr; }

  private:
    struct TTicket {};
    QObject* owner_;
    std::shared_ptr<TTicket> wanted_;
    std::vector<QThread*> threads_;
};

} // namespace trailscope
