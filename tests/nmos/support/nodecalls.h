#pragma once

// The node's changes as a test on the node's thread makes them: the answer once the card
// writes' thread gave the outcome back, this thread serving its events meanwhile.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>

#include "nmos/nmos.h"

namespace nodecalls {

// Serves this thread's events until `done`, at most `ms`; false when it did not come.
template <typename Done>
bool serveUntil(Done done, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The code of a PATCH's answer (0 when none came), its body in `reply`.
inline int patch(Nmos& nmos, const QString& id, const QString& body, QString* reply)
{
    int code = 0;
    QString text;
    nmos.patchTransport(id, body, [&](int c, const QString& b) {
        code = c;
        text = b;
    });
    serveUntil([&] { return code != 0; });
    *reply = text;
    return code;
}

// A bulk request's answer, "" for none.
inline QString bulk(Nmos& nmos, bool senders, const QString& body)
{
    bool answered = false;
    QString text;
    nmos.bulkTransport(senders, body, [&](const QString& b) {
        answered = true;
        text = b;
    });
    serveUntil([&] { return answered; });
    return text;
}

// Every card write handed over has come back and its outcome was taken.
inline bool settle(Nmos& nmos)
{
    return serveUntil([&] { return nmos.activationsInFlight() == 0; });
}

}  // namespace nodecalls
