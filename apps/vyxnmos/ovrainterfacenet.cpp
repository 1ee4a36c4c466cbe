// The card bridge's choice of the host's network interface and of a fixed registry.
#include "ovrainterface.h"

#include <QApplication>
#include <QDialog>
#include <QNetworkInterface>
#include <QSettings>

#include "logwindow.h"
#include "netinterface.h"
#include "nmos/nmos.h"
#include "registrydlg.h"
#include "usersettings.h"

namespace {

// Chooses the host interface whose address the node gives out, and an optional fixed registry, and
// keeps both choices in the user settings. chooseInterface comes first: it fills
// interfaceAddresses, which the later choices look names up in, and loads the registry. A dialog
// only records what the user wants; the matching take method applies it after acceptance, saves it
// and refreshes the cards' resources. hostAddress is written under hostLock, and getHostAddress
// takes that lock too, so the log lines that call it stand outside the guarded blocks.
const char kHaveSelected[] = "HaveSelected";
// Saved even for an automatic choice, but chooseInterface reads it only while HaveSelected is
// true.
const char kInterface[] = "Interface";
const char kRegistryIp[] = "RegistryIp";
const char kRegistryPort[] = "RegistryPort";
const char kRegistryVersion[] = "RegistryVersion";

}  // namespace

// Returns an empty text when all three values are acceptable, else the reason for the first that
// is not, in the order port, version, host. Version 14 gives "RegistryVersion '14' is neither 12
// nor 13".
QString OvraInterface::fixedRegistryRefusal(const QString& ip, const QVariant& port, const QVariant& version)
{
    bool number = false;
    const int p = port.toInt(&number);
    if (!number || !RegistryDlg::isRegistryPort(p))
        return QStringLiteral("%1 '%2' is not a port of 1-65535").arg(QLatin1String(kRegistryPort), port.toString());
    const int v = version.toInt(&number);
    if (!number || (v != 12 && v != 13))
        return QStringLiteral("%1 '%2' is neither 12 nor 13").arg(QLatin1String(kRegistryVersion), version.toString());
    const QString why = RegistryDlg::registryHostRefusal(ip);
    if (!why.isEmpty())
        return QStringLiteral("%1 '%2' %3").arg(QLatin1String(kRegistryIp), ip, why);
    return QString();
}

void OvraInterface::takeFixedRegistry(const QString& ip, const QVariant& port, const QVariant& version)
{
    // Cleared first, so that each early return below leaves no fixed registry and getFixedRegistry
    // answers false.
    registryIp.clear();
    registryPort = 0;
    registryVersion = 0;
    // Any one missing: searched for, as always.
    if (ip.isEmpty() || !port.isValid() || !version.isValid())
        return;
    const QString why = fixedRegistryRefusal(ip, port, version);
    if (!why.isEmpty()) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: fixed registry refused: %1; the registry is searched for").arg(why));
        return;
    }
    // The conversions below need no check of their own: fixedRegistryRefusal has already made them
    // with success.
    registryIp = ip;
    registryPort = port.toInt();
    registryVersion = version.toInt();
}

void OvraInterface::chooseInterface()
{
    auto settings = vyxUserSettings();
    interfaceName.clear();
    QString named;
    if (settings->value(kHaveSelected, false).toBool())
        named = settings->value(kInterface).toString();
    interfaceAddresses.insert(QString(), QStringLiteral("0.0.0.0"));
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        // Both flags must be set, hence the comparison with the whole mask instead of a test for
        // non-zero.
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
            // One address per interface: the first IPv4 entry is taken and the rest are passed
            // over.
            break;
        }
    }
    // With none, every URL the node gives reads 0.0.0.0, which no controller can reach.
    if (!named.isEmpty() && interfaceAddresses.contains(named))
        interfaceName = named;
    else if (interfaceName.isEmpty())
        APP_LOG(AppLog::Info, QStringLiteral("Error: no interface is up and running with an IPv4 address (loopback "
                                             "is not offered)%1, so the node's URLs read 0.0.0.0: bring one up "
                                             "with an IPv4 address and start again; the first is taken, another "
                                             "is chosen with Select Interface or the settings %2=true and "
                                             "%3=<name> in %4")
                                  .arg(named.isEmpty() ? QString() : QStringLiteral(", nor is %1 of the settings").arg(named),
                                       QLatin1String(kHaveSelected), QLatin1String(kInterface), settings->fileName()));
    else if (!named.isEmpty())
        APP_LOG(AppLog::Info, QStringLiteral("Error: interface %1 of the settings is not up with an IPv4 address; "
                                             "one is chosen").arg(named));
    {
        // The block releases hostLock before the log line below calls getHostAddress, which would
        // otherwise hang.
        std::lock_guard<std::mutex> guard(hostLock);
        hostAddress = interfaceAddresses.value(interfaceName);
    }
    APP_LOG(AppLog::Info, QStringLiteral("using interface: %1 - %2").arg(interfaceName, getHostAddress()));
    takeFixedRegistry(settings->value(kRegistryIp).toString(), settings->value(kRegistryPort),
                      settings->value(kRegistryVersion));
}

bool OvraInterface::selectInterfaceForRegistry()
{
    QString name = interfaceName;
    QString address = getHostAddress();
    // The leading colons call the free function, not this method again. It works on local copies,
    // so a false result leaves the interface and address as they were.
    if (!::selectInterfaceForRegistry(interfaceAddresses, registryAddress, name, address))
        return false;
    interfaceName = name;
    std::lock_guard<std::mutex> guard(hostLock);
    hostAddress = address;
    return true;
}

void OvraInterface::refreshAllCards()
{
    // The node must exist; the callers see to that before they get here.
    for (int k = 0; k < cardCount; ++k)
        nmos->updateResources(k);
}

// Returns at once, as open() does not block; the accepted function runs later, from the finished
// signal. Callers first check openDialog, so that a second request raises the open dialog instead.
void OvraInterface::showDialog(QDialog* dialog, std::function<void()> accepted)
{
    // A modal dialog closing must not end the program while the log window is hidden: the
    // rule is back once the dialog is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    openDialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, accepted](int result) {
        dialog->deleteLater();
        // Checked again here because the program may have begun to quit, or the node may have
        // gone, while the dialog was open.
        if (result == QDialog::Accepted && !quitRequested && nmos)
            accepted();
    });
    connect(dialog, &QObject::destroyed, this, [] { QApplication::setQuitOnLastWindowClosed(true); });
    dialog->open();
}

void OvraInterface::selectInterface()
{
    if (!nmos)
        return;
    if (openDialog) {
        openDialog->raise();
        return;
    }
    // An empty choice stands for automatic selection. It is a member because the dialog outlives
    // this call, and takeInterfaceChoice reads it afterwards.
    dialogChoice.clear();
    if (vyxUserSettings()->value(kHaveSelected, false).toBool())
        dialogChoice = interfaceName;
    showDialog(new NetInterface(interfaceAddresses, dialogChoice, logWindow), [this] { takeInterfaceChoice(); });
}

void OvraInterface::takeInterfaceChoice()
{
    const QString choice = dialogChoice;
    auto settings = vyxUserSettings();
    if (choice.isEmpty()) {
        // If this finds nothing, the interface in use stays and is the one saved below.
        // HaveSelected becomes false, so setRegistryAddress may choose again.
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
    // Kept even when the user has picked an interface, since a later return to automatic selection
    // chooses by it.
    registryAddress = address;
    // The order matters: a user's own pick ends the method before the automatic choice could
    // replace it.
    if (vyxUserSettings()->value(kHaveSelected, false).toBool() || !selectInterfaceForRegistry())
        return;
    APP_LOG(AppLog::Info, QStringLiteral("using interface: %1 - %2").arg(interfaceName, getHostAddress()));
    // The address may arrive before the node exists; then there is nothing to refresh.
    if (nmos)
        refreshAllCards();
}

void OvraInterface::setRegistry()
{
    if (!nmos)
        return;
    if (openDialog) {
        openDialog->raise();
        return;
    }
    dialogAddress = registryIp;
    dialogPort = registryPort;
    dialogVersion = registryVersion;
    showDialog(new RegistryDlg(dialogAddress, dialogPort, dialogVersion, logWindow), [this] { takeRegistryChoice(); });
}

void OvraInterface::takeRegistryChoice()
{
    // What the dialog leaves empty (0 for a port or a version) is left out of the settings, as
    // it is meant: a 0 written there would be refused with an error at the next start. Taken as
    // the start takes it, from the settings, so the two never differ.
    auto settings = vyxUserSettings();
    const auto keep = [&settings](const char* key, const QVariant& value, bool none) {
        // A removed key reads back as an invalid value, which takeFixedRegistry treats as missing:
        // port 0 from the dialog means the registry is searched for.
        if (none)
            settings->remove(QLatin1String(key));
        else
            settings->setValue(QLatin1String(key), value);
    };
    keep(kRegistryIp, dialogAddress, dialogAddress.isEmpty());
    keep(kRegistryPort, dialogPort, dialogPort == 0);
    keep(kRegistryVersion, dialogVersion, dialogVersion == 0);
    takeFixedRegistry(settings->value(kRegistryIp).toString(), settings->value(kRegistryPort),
                      settings->value(kRegistryVersion));
    refreshAllCards();
}
