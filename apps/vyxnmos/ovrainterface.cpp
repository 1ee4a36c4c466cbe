#include "ovrainterface.h"

#include <QApplication>
#include <QDialog>

#include <chrono>

#include <QCoreApplication>

#include "bridgemodels.h"
#include "logwindow.h"
#include "bonjour/mdns.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const int kStartupTickMs = 250;
const int kPollMs = 250;
const qint64 kScanBudgetMs = 300000;
const qint64 kReadyBudgetMs = 120000;
const int kScanPauseMs = 1000;
const int kReadyCheckMs = 20;
const int kFailurePauseMs = 6000;
// How long the start waits for the microcontroller's first neighbours: an answering one takes
// milliseconds; a silent one is asked again at every poll.
const int kFirstNeighboursMs = 1000;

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
    startupStepTimer.setSingleShot(true);
    connect(&startupStepTimer, &QTimer::timeout, this, &OvraInterface::startupStep);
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
    startupStepTimer.setSingleShot(true);
    connect(&startupStepTimer, &QTimer::timeout, this, &OvraInterface::startupStep);
    connect(logWindow, &LogWindow::quit, this, &OvraInterface::quit);
}

// HTTP workers read the node and ask the cards until the node's server has stopped, and the
// resources are a static list: the manifest fetches end first, then the node, its server's
// stop serving the blocked requests, then the ST 2110 objects, then the cards with their
// stores (members).
OvraInterface::~OvraInterface()
{
    // Every card's microcontroller thread is told at once: their ends overlap.
    for (CardRecord& c : cards) {
        if (c.mcu)
            c.mcu->requestStop();
    }
    // It edits values of this object.
    if (openDialog) {
        delete openDialog.data();
        QApplication::setQuitOnLastWindowClosed(true);
    }
    startupStepTimer.stop();
    pollTimer.stop();
    updateTimer.stop();
    if (nmos && !nmos->stopServing()) {
        // A card write that has not come back still uses the node and the card objects: they
        // stay, and the program ends without freeing them (see cardWriteLeft).
        writeLeft = true;
        return;
    }
    if (nmos)
        nmos->enable(false);
    delete nmos;
    nmos = nullptr;
    for (CardRecord& c : cards) {
        delete c.st2110;
        c.st2110 = nullptr;
    }
}

std::atomic<bool> OvraInterface::writeLeft{false};

bool OvraInterface::cardWriteLeft()
{
    return writeLeft;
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
    // An open dialog is dropped unanswered, so the log window's close ends the program.
    if (openDialog) {
        openDialog->reject();
        QApplication::setQuitOnLastWindowClosed(true);
    }
}

void OvraInterface::enableNmos(bool enable)
{
    if (nmos)
        nmos->enable(enable);
}

void OvraInterface::failStartup(const QString& message)
{
    APP_LOG(AppLog::Info, message);
    // The pause lets the reason be read; Quit or a signal meanwhile ends it at once.
    startupPhase = StartupPhase::Failed;
    startupStepTimer.start(kFailurePauseMs);
}

void OvraInterface::startupTimeout()
{
    // Only the first tick starts the sequence; its steps then come from startupStepTimer.
    if (startupRunning)
        return;
    startupRunning = true;
    startupTimer.stop();
    if (quitRequested)
        return;
    APP_LOG(AppLog::Info, QStringLiteral("Scanning for devices ..."));
    startupClock.start();
    startupPhase = StartupPhase::Scanning;
    startupStep();
}

// Each step returns to the event loop, so that Quit, SIGTERM and SIGINT end the program
// between any two of them: a scan pass each second, a ready check every 20 ms, the end of
// the pause after a failure.
void OvraInterface::startupStep()
{
    if (quitRequested)
        return;  // the event loop is ending
    switch (startupPhase) {
    case StartupPhase::Scanning:
        if (scanPass()) {
            openCards();
            startupClock.restart();
            APP_LOG(AppLog::Info, QStringLiteral("Waiting for device ready ..."));
            startupPhase = StartupPhase::WaitingReady;
            startupStep();
        } else if (startupClock.elapsed() >= kScanBudgetMs) {
            failStartup(QStringLiteral("No OvraIP or EvIP found, exiting"));
        } else {
            startupStepTimer.start(kScanPauseMs);
        }
        return;
    case StartupPhase::WaitingReady:
        // One budget for all cards; nothing uses a card before all are ready.
        if (cardsReady())
            finishStartup();
        else if (startupClock.elapsed() >= kReadyBudgetMs)
            failStartup(QStringLiteral("Timed out waiting for device ready, exiting"));
        else
            startupStepTimer.start(kReadyCheckMs);
        return;
    case StartupPhase::Failed:
        QCoreApplication::exit(1);
        return;
    case StartupPhase::Idle:
        return;
    }
}

bool OvraInterface::scanPass()
{
    scanner->Rescan();
    const uint32_t count = scanner->DeviceCount();
    if (count == 0)
        return false;
    cardCount = 0;
    for (uint32_t i = 0; i < count && cardCount < kMaxCards; ++i) {
        QRX4ScannedDevice d;
        if (scanner->CopyDeviceInfo(i, d, false) && isBridgeModel(d.deviceID))
            cards[cardCount++].device = d;
    }
    return cardCount > 0;
}

void OvraInterface::openCards()
{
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
}

bool OvraInterface::cardsReady()
{
    for (int k = 0; k < cardCount; ++k) {
        CQRX4Card* card = cards[k].prefs.card();
        if (!card || !card->IsDeviceReady(false))
            return false;
    }
    return true;
}

void OvraInterface::finishStartup()
{
    startupPhase = StartupPhase::Idle;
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
    // A microcontroller that answers gives the first resources their neighbours, so they are not
    // registered again at once; a silent one holds the start no longer than this.
    const auto neighboursBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstNeighboursMs);
    for (int k = 0; k < cardCount; ++k) {
        if (cards[k].mcu && cards[k].mcu->waitForAnswer(neighboursBy))
            takeNeighbours(k);
    }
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

void OvraInterface::readCardConfiguration(int k)
{
    CardRecord& c = cards[k];
    const std::string lldpName = (getHostName() + QLatin1Char('/') + getSerialNumber(k)).toLocal8Bit().toStdString();
    {
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        c.st2110 = new CQRX4St2110Settings(c.prefs.card());
        if (c.prefs.IsCardOpen()) {
            // The system name and the neighbours go to the microcontroller, which may be silent.
            c.mcu = std::make_unique<McuNeighbours>(c.device.deviceIndex, lldpName);
            c.mcu->ask();
        } else {
            std::lock_guard<std::mutex> values(c.valuesLock);
            c.chassisId[0] = c.chassisId[1] = QStringLiteral("00-00-00-00-00-00");
        }
        QRX4NetworkSettings network[2];
        c.st2110->ReadNetworkSettings(0, network[0]);
        c.st2110->ReadNetworkSettings(1, network[1]);
        std::lock_guard<std::mutex> values(c.valuesLock);
        c.network[0] = network[0];
        c.network[1] = network[1];
    }
    readMacs(k);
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
            c.linksOf(format, s).configured[0] = en[0];
            c.linksOf(format, s).configured[1] = en[1];
        }
    }
}

void OvraInterface::readMacs(int k)
{
    CardRecord& c = cards[k];
    QString macs[2];
    {
        std::lock_guard<std::recursive_mutex> guard(c.lock);
        if (!c.prefs.IsCardOpen())
            return;
        CQRX4Card* card = c.prefs.card();
        const uint32_t regs[4] = {kRegEth0MacHigh, kRegEth0MacHigh + 1, kRegEth1MacHigh, kRegEth1MacHigh + 1};
        uint32_t words[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            if (card->ReadRegister(regs[i], words[i]))
                continue;
            if (!c.macFailureLogged)
                APP_LOG(AppLog::Info, QStringLiteral("Error: card %1: register 0x%2 (MAC address) not read; read "
                                                     "again at the next poll")
                                          .arg(k + 1)
                                          .arg(regs[i], 0, 16));
            c.macFailureLogged = true;
            return;
        }
        c.macsRead = true;
        macs[0] = macText(words[0], words[1]);
        macs[1] = macText(words[2], words[3]);
    }
    std::lock_guard<std::mutex> values(c.valuesLock);
    c.macAddress[0] = macs[0];
    c.macAddress[1] = macs[1];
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
