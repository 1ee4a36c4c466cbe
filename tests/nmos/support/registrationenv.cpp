#include "tests/nmos/support/registrationenv.h"

#include <QCoreApplication>
#include <QEvent>

#include "nmos/httppost.h"
#include "tests/nmos/support/fakeregistry.h"

void RecordingHW::setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                            const QString& priority)
{
    const QStringList line{state, source, address, port, priority};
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

void ensureRegistrationApp()
{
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
