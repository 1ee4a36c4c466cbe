// The card bridge's choice of the host's network interface and of a fixed registry.
#include "ovrainterface.h"

#include <QApplication>
#include <QNetworkInterface>
#include <QSettings>

#include "logwindow.h"
#include "netinterface.h"
#include "nmos/nmos.h"
#include "registrydlg.h"
#include "usersettings.h"

namespace {

const char kHaveSelected[] = "HaveSelected";
const char kInterface[] = "Interface";
const char kRegistryIp[] = "RegistryIp";
const char kRegistryPort[] = "RegistryPort";
const char kRegistryVersion[] = "RegistryVersion";

// A modal dialog closing must not end the program while the log window is hidden.
class QuitOnLastWindowOff {
public:
    QuitOnLastWindowOff() { QApplication::setQuitOnLastWindowClosed(false); }
    ~QuitOnLastWindowOff() { QApplication::setQuitOnLastWindowClosed(true); }
    QuitOnLastWindowOff(const QuitOnLastWindowOff&) = delete;
    QuitOnLastWindowOff& operator=(const QuitOnLastWindowOff&) = delete;
};

}  // namespace

void OvraInterface::chooseInterface()
{
    auto settings = vyxUserSettings();
    interfaceName.clear();
    if (settings->value(kHaveSelected, false).toBool())
        interfaceName = settings->value(kInterface).toString();
    interfaceAddresses.insert(QString(), QStringLiteral("0.0.0.0"));
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        if ((itf.flags() & wanted) != wanted || (itf.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString address = entry.ip().toString();
            interfaceAddresses.insert(itf.humanReadableName(), address);
            APP_LOG(AppLog::Info, QStringLiteral("found interface %1 with ip %2").arg(itf.humanReadableName(), address));
            if (interfaceName.isEmpty())
                interfaceName = itf.humanReadableName();
            break;
        }
    }
    {
        std::lock_guard<std::mutex> guard(hostLock);
        hostAddress = interfaceAddresses.value(interfaceName);
    }
    APP_LOG(AppLog::Info, QStringLiteral("using interface: %1 - %2").arg(interfaceName, getHostAddress()));
    registryIp = settings->value(kRegistryIp).toString();
    registryPort = settings->value(kRegistryPort, 0).toInt();
    registryVersion = settings->value(kRegistryVersion, 0).toInt();
}

bool OvraInterface::selectInterfaceForRegistry()
{
    QString name = interfaceName;
    QString address = getHostAddress();
    if (!::selectInterfaceForRegistry(interfaceAddresses, registryAddress, name, address))
        return false;
    interfaceName = name;
    std::lock_guard<std::mutex> guard(hostLock);
    hostAddress = address;
    return true;
}

void OvraInterface::refreshAllCards()
{
    for (int k = 0; k < cardCount; ++k)
        nmos->updateResources(k);
}

void OvraInterface::selectInterface()
{
    if (!nmos)
        return;
    QString choice;
    {
        auto settings = vyxUserSettings();
        if (settings->value(kHaveSelected, false).toBool())
            choice = interfaceName;
    }
    QuitOnLastWindowOff quitOff;
    NetInterface dialog(interfaceAddresses, choice, logWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto settings = vyxUserSettings();
    if (choice.isEmpty()) {
        selectInterfaceForRegistry();
        settings->setValue(kHaveSelected, false);
    } else {
        interfaceName = choice;
        settings->setValue(kHaveSelected, true);
    }
    {
        std::lock_guard<std::mutex> guard(hostLock);
        hostAddress = interfaceAddresses.value(interfaceName);
    }
    settings->setValue(kInterface, interfaceName);
    APP_LOG(AppLog::Info, QStringLiteral("using interface: %1 - %2").arg(interfaceName, getHostAddress()));
    refreshAllCards();
}

void OvraInterface::setRegistryAddress(const QString& address)
{
    registryAddress = address;
    if (vyxUserSettings()->value(kHaveSelected, false).toBool() || !selectInterfaceForRegistry())
        return;
    APP_LOG(AppLog::Info, QStringLiteral("using interface: %1 - %2").arg(interfaceName, getHostAddress()));
    if (nmos)
        refreshAllCards();
}

void OvraInterface::setRegistry()
{
    if (!nmos)
        return;
    QString ip = registryIp;
    int port = registryPort;
    int version = registryVersion;
    QuitOnLastWindowOff quitOff;
    RegistryDlg dialog(ip, port, version, logWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    {
        auto settings = vyxUserSettings();
        settings->setValue(kRegistryIp, ip);
        settings->setValue(kRegistryPort, port);
        settings->setValue(kRegistryVersion, version);
    }
    registryIp = ip;
    registryPort = port;
    registryVersion = version;
    refreshAllCards();
}
