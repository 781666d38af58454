/*
 * Runs each piece of work on a QThread of its own and hands its result back through the owner's
 * event queue. A dropped run is not interrupted: its thread goes on to the end, and a ticket that
 * no longer matches discards the delivery.
 */
#include "Background_Work.h"

#include <QThread>

namespace trailscope {

TBackground_Work::~TBackground_Work() {
    Drop();
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
}

void TBackground_Work::Run(std::function<TDelivery()> work) {
    auto ticket = std::make_shared<TTicket>();
    wanted_ = ticket;
    QThread* thread = QThread::create([this, ticket, work = std::move(work)] {
        TDelivery deliver = work();
        if (!deliver)
            return;
        QMetaObject::invokeMethod(
            owner_,
            [this, ticket, deliver = std::move(deliver)] {
                // Checked at delivery and not when the work ends, so a Drop made while the call
                // waited in the queue still counts.
                if (ticket != wanted_)
                    return; // dropped meanwhile
                wanted_.reset();
                deliver();
            },
            Qt::QueuedConnection);
    });
    threads_.push_back(thread);
    QObject::connect(thread, &QThread::finished, owner_, [this, thread] {
        std::erase(threads_, thread);
        thread->deleteLater();
    });
    thread->start();
}

} // namespace trailscope
