/*
 * Records the status lines and log messages of a node under test and manages the application and
 * HTTP client that registration tests share. RecordingHW stamps messages as they are logged, and
 * giveUpsOf() turns those stamps into request timings.
 */
#include "tests/nmos/support/registrationenv.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "nmos/httppost.h"
#include "tests/nmos/support/fakeregistry.h"

RecordingHW::RecordingHW(QObject* parent) : FakeHW(parent)
{
    clock.start();
    // A direct connection runs this on the logging thread, so the stamp excludes any wait for the
    // event loop; stampLock is needed for the same reason.
    connect(
        this, &HWInterface::newMsg, this,
        [this](HWInterface::MsgType, QString msg, const char*, int) {
            QMutexLocker l(&stampLock);
            stamps.append({msg, clock.elapsed()});
        },
        Qt::DirectConnection);
}

QList<RecordingHW::Stamped> RecordingHW::stampedMessages() const
{
    QMutexLocker l(&stampLock);
    return stamps;
}

void RecordingHW::setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                            const QString& priority)
{
    const QStringList line{state, source, address, port, priority};
    // Only the last line is compared: A, A, B, A is kept as A, B, A.
    if (lines.isEmpty() || lines.last() != line)
        lines.append(line);
    FakeHW::setStatus(state, source, address, port, priority);
}

QStringList RecordingHW::messages()
{
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QStringList out;
    for (const LoggedMessage& m : loggedMessages())
        out << m.msg;
    return out;
}

QList<GiveUp> giveUpsOf(const QList<RecordingHW::Stamped>& log)
{
    // With "did post" at 100 ms, the time-out at 5100 and the next "did" at 5300, afterMs is 5000
    // and nextMs is 5300 - (100 + 5000) = 200.
    QList<GiveUp> out;
    qint64 begunMs = -1;
    for (const RecordingHW::Stamped& m : log) {
        if (m.msg.startsWith(QLatin1String("did "))) {
            if (!out.isEmpty() && out.last().nextMs < 0)
                out.last().nextMs = m.ms - (begunMs + out.last().afterMs);
            begunMs = m.ms;
        } else if (m.msg == QLatin1String("reply aborting, timed out") && begunMs >= 0) {
            out.append({m.ms - begunMs, -1});
        }
    }
    return out;
}

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

std::vector<std::string> toStd(const QList<QStringList>& lines)
{
    std::vector<std::string> out;
    for (const QStringList& l : lines)
        out.push_back(l.join(QLatin1Char('|')).toStdString());
    return out;
}

namespace {
// The tests' application is never destroyed, so the registration client (and
// an exchange still in flight) is ended before main returns.
class EndRegistrationClient : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (QCoreApplication::instance())
            delete HttpPost::instance();
    }
};
// Registered during static initialisation, before main runs the tests; GoogleTest takes ownership.
const ::testing::Environment* const gEndRegistrationClient =
    ::testing::AddGlobalTestEnvironment(new EndRegistrationClient);
}  // namespace

void ensureRegistrationApp()
{
    // Static because QCoreApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "nmos_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

bool waitForIdleClient(int timeoutMs)
{
    return FakeRegistry::waitUntil([] { return !HttpPost::instance()->isBusy(); }, timeoutMs);
}
