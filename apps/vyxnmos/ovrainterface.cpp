#include "ovrainterface.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bridgemodels.h"
#include "logwindow.h"
#include "bonjour/mdns.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

const int kStartupTickMs = 250;
const int kPollMs = 250;
const qint64 kScanBudgetMs = 300000;
const qint64 kReadyBudgetMs = 120000;
const int kScanPauseMs = 1000;
const int kFailurePauseMs = 6000;

}  // namespace

QRX4TransmitStreamSettings& OvraInterface::CardRecord::transmit(int format, int s)
{
    return format == FormatVideo ? videoTx[s] : format == FormatAnc ? ancTx[s] : audioTx[s];
}

bool* OvraInterface::CardRecord::linkEnable(int format, int s)
{
    return format == FormatVideo ? videoLinkEnable[s] : format == FormatAnc ? ancLinkEnable[s] : audioLinkEnable[s];
}

OvraInterface::OvraInterface(QObject* application, Mdns* mdnsObject, LogWindow* window, int mode)
    : HWInterface(application, mdnsObject),
      logWindow(window),
      ownScanner(true),
      scanner(&ownScanner),
      sysInfo(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_All),
      startMode(mode)
{
    VYXDebug::Open(false);
    applyLogSwitches();
    if (startMode == 1)
        return;
    connect(logWindow, &LogWindow::quit, this, &OvraInterface::quit);
    connect(&startupTimer, &QTimer::timeout, this, &OvraInterface::startupTimeout);
    startupTimer.start(kStartupTickMs);
}

OvraInterface::OvraInterface(QObject* application, Mdns* mdnsObject, LogWindow* window,
                             CQRX4DeviceScanner* given, quint16 httpPort, const QString& bindAddress)
    : HWInterface(application, mdnsObject),
      logWindow(window),
      ownScanner(false),
      scanner(given),
      givenScanner(true),
      httpPortWanted(httpPort),
      httpBindAddress(bindAddress),
      sysInfo(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_All),
      startMode(0)
{
    VYXDebug::Open(false);
    applyLogSwitches();
    connect(logWindow, &LogWindow::quit, this, &OvraInterface::quit);
}

// The card objects go with their stores (members); in the program the node and the ST 2110
// objects live until the process ends, as nothing uses them after the event loop once the
// node's HTTP workers and manifest fetches have ended.
OvraInterface::~OvraInterface()
{
    if (!givenScanner) {
        if (nmos)
            nmos->stopServing();
        return;
    }
    pollTimer.stop();
    updateTimer.stop();
    delete nmos;
    nmos = nullptr;
    for (CardRecord& c : cards) {
        delete c.st2110;
        c.st2110 = nullptr;
    }
}

int OvraInterface::startModeOf(int argc, const char* const* argv)
{
    if (argc != 2)
        return 0;
    const std::string arg = argv[1];
    return arg == "-d" ? 2 : arg == "-s" ? 1 : 0;
}

void OvraInterface::quit()
{
    quitRequested = true;
}

void OvraInterface::enableNmos(bool enable)
{
    if (nmos)
        nmos->enable(enable);
}

void OvraInterface::endProcess(int code)
{
    fflush(stdout);
    fflush(stderr);
    std::_Exit(code);
}

void OvraInterface::failStartup(const QString& message)
{
    APP_LOG(AppLog::Info, message);
    // The log connection is queued: hand over what is waiting so the reason is seen.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    std::this_thread::sleep_for(std::chrono::milliseconds(kFailurePauseMs));
    endProcess(1);
}

void OvraInterface::startupTimeout()
{
    // The scan processes events, and this repeating timer may come due in there.
    if (startupRunning)
        return;
    startupRunning = true;
    APP_LOG(AppLog::Info, QStringLiteral("Scanning for devices ..."));
    scanForCards();
    if (quitRequested)
        endProcess(1);
    if (cardCount == 0)
        failStartup(QStringLiteral("No OvraIP or EvIP found, exiting"));
    APP_LOG(AppLog::Info, QStringLiteral("Found %1 device(s)").arg(cardCount));
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        APP_LOG(AppLog::Info, QStringLiteral("Found %1 device").arg(bridgeModel(c.device.deviceID).foundName()));
        auto* card = new CQRX4Card(uint16_t(c.device.deviceIndex), std::string());
        c.prefs.SetCard(card, c.device.deviceID, int32_t(c.device.deviceIndex), true);
        c.prefs.loadAll();
        for (const std::string& text : c.prefs.takeStoreReports())
            APP_LOG(AppLog::Info, QStringLiteral("Error: card %1: %2").arg(k + 1).arg(QString::fromStdString(text)));
    }
    waitForReady();
    startupTimer.stop();
    APP_LOG(AppLog::Info, QStringLiteral("                               ready"));

    chooseInterface();
    if (mdns)
        mdns->setup(getSerialNumber(0).toUtf8().constData(), getModelName(0).toUtf8().constData(),
                    getHostName().toUtf8().constData());
    nmos = new Nmos(nullptr, this, mdns);
    if (givenScanner)
        nmos->setHttpEndpoint(httpPortWanted, httpBindAddress);
    for (int k = 0; k < cardCount; ++k)
        readCardConfiguration(k);
    nmos->init(cardCount);
    const bool anc = logWindow->ancChannelsOn();
    for (int k = 0; k < cardCount; ++k) {
        const int rx = bridgeModel(cards[k].device.deviceID).rgb12 ? 0 : 4;
        nmos->createResources(k, 4, 4, anc ? 4 : 0, rx, rx, anc ? rx : 0);
        restoreReceiverSdp(k);
    }
    connect(logWindow, &LogWindow::setRegistry, this, &OvraInterface::setRegistry);
    connect(logWindow, &LogWindow::enableNmos, this, &OvraInterface::enableNmos);
    connect(logWindow, &LogWindow::selectInterface, this, &OvraInterface::selectInterface);
    logWindow->enableMenu();
    connect(&pollTimer, &QTimer::timeout, this, &OvraInterface::timeout);
    pollTimer.setSingleShot(true);
    pollTimer.start(kPollMs);
    connect(&updateTimer, &QTimer::timeout, this, &OvraInterface::updateTimeout);
    updateTimer.setSingleShot(true);
}

void OvraInterface::scanForCards()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (quitRequested)
            endProcess(1);
        QCoreApplication::processEvents();
        if (quitRequested)
            endProcess(1);
        scanner->Rescan();
        const uint32_t count = scanner->DeviceCount();
        if (count != 0) {
            cardCount = 0;
            for (uint32_t i = 0; i < count && cardCount < kMaxCards; ++i) {
                QRX4ScannedDevice d;
                if (scanner->CopyDeviceInfo(i, d, false) && isBridgeModel(d.deviceID))
                    cards[cardCount++].device = d;
            }
            if (cardCount > 0)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kScanPauseMs));
        if (clock.elapsed() >= kScanBudgetMs)
            return;
    }
}

void OvraInterface::waitForReady()
{
    QElapsedTimer clock;
    clock.start();
    APP_LOG(AppLog::Info, QStringLiteral("Waiting for device ready ..."));
    // One budget for all cards, and no events: nothing may use a card before it is ready.
    for (;;) {
        bool allReady = true;
        for (int k = 0; k < cardCount && allReady; ++k) {
            CQRX4Card* card = cards[k].prefs.card();
            allReady = card && card->IsDeviceReady(false);
        }
        if (allReady)
            return;
        if (clock.elapsed() >= kReadyBudgetMs)
            failStartup(QStringLiteral("Timed out waiting for device ready, exiting"));
        // The driver asks the card each time; a short yield keeps this from hogging a core.
        QThread::yieldCurrentThread();
    }
}

void OvraInterface::readCardConfiguration(int k)
{
    CardRecord& c = cards[k];
    const std::string lldpName = (getHostName() + QLatin1Char('/') + getSerialNumber(k)).toLocal8Bit().toStdString();
    {
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        c.st2110 = new CQRX4St2110Settings(c.prefs.card());
        c.st2110->WriteLLDPSystemName(lldpName);
        QRX4NetworkSettings network[2];
        c.st2110->ReadNetworkSettings(0, network[0]);
        c.st2110->ReadNetworkSettings(1, network[1]);
        std::lock_guard<std::mutex> values(c.valuesLock);
        c.network[0] = network[0];
        c.network[1] = network[1];
    }
    readPtp(c);
    APP_LOG(AppLog::Info, QStringLiteral("dev: %1").arg(k));
    APP_LOG(AppLog::Info, QStringLiteral("   ips=%1, %2").arg(getSfpAddress(k, 0, 0, 0), getSfpAddress(k, 0, 0, 1)));
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    c.videoFormat = int32_t(c.prefs.GetCurrentVideoFormat(true));
    APP_LOG(AppLog::Info, QStringLiteral("   videoFmt=%1").arg(c.videoFormat));
    IpConfigNetwork2110 net;
    c.prefs.GetIpConfigNetwork2110(net, false);
    c.receiveMatchMask = net.receiveMatchMask();
    for (int s = 0; s < 4; ++s) {
        for (int format = FormatVideo; format <= FormatAnc; ++format) {
            const uint32_t stream = uint32_t(s + 4 * (format - 1));
            QRX4TransmitStreamSettings t;
            t.Reset();
            c.st2110->ReadTransmitStream(stream, t);
            bool en[2] = {false, false};
            c.st2110->ReadTransmitEnable(stream, en[0], en[1]);
            std::lock_guard<std::mutex> values(c.valuesLock);
            c.transmit(format, s) = t;
            c.linkEnable(format, s)[0] = en[0];
            c.linkEnable(format, s)[1] = en[1];
        }
    }
}

void OvraInterface::restoreReceiverSdp(int k)
{
    for (const QString& id : nmos->getReceiverIds()) {
        if (Resource::channelOf(id) != k)
            continue;
        QString text;
        const int n = nmos->getResourceIndex(id);
        if (n == -1) {
            APP_LOG(AppLog::Debug, QStringLiteral("couldn't find resource ID -%1").arg(id));
        } else if (nmos->isVideo(id)) {
            restoreVideoSdp(k, n - 1, text);
        } else if (nmos->isAudio(id)) {
            restoreAudioSdp(k, n - 1, text);
        } else {
            restoreAncSdp(k, n - 1, text);
        }
        nmos->writeReceiverSdp(id, text, QStringLiteral("stored SDP"));
    }
}

void OvraInterface::applyLogSwitches()
{
    const bool debug = logWindow->debugLogOn();
    AppLog::setOn(AppLog::Debug, debug);
    AppLog::setOn(AppLog::Verbose, debug && logWindow->verboseDebugOn());
    AppLog::setOn(AppLog::DnsDebug, logWindow->dnsDebugOn());
}

void OvraInterface::logMessage(HWInterface::MsgType type, QString msg, const char* file, int line)
{
    const bool debug = logWindow->debugLogOn();
    const bool verbose = logWindow->verboseDebugOn();
    if (debug && (type == MsgDebug || (type == MsgVerbose && verbose))) {
        logWindow->addLog(msg);
        if (verbose) {
            for (const QString& part : msg.split(QLatin1Char('\n')))
                VYXDebug::Report(VYX_DebugUnit_NMOS, VYX_DebugSeverity_Debug, file, line, part.toStdString());
        } else {
            QString one = msg;
            one.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            VYXDebug::Report(VYX_DebugUnit_NMOS, VYX_DebugSeverity_Debug, file, line, one.toStdString());
        }
    }
    if (type == MsgInfo || (type == MsgDnsDebug && logWindow->dnsDebugOn()))
        logWindow->addLog(msg);
}
