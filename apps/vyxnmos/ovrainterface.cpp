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
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const int kStartupTickMs = 250;
const int kPollMs = 250;
// A store another process holds locked is read again this often, until it can be.
const int kStoreRetryMs = 1000;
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
// stop serving the blocked requests, then the cards' threads, then the ST 2110 objects, then
// the cards with their stores.
OvraInterface::~OvraInterface()
{
    shutDown();
    if (shutDownOk)
        delete[] cards;
}

bool OvraInterface::shutDown()
{
    if (shutDownDone)
        return shutDownOk;
    shutDownDone = true;
    // Past the event loop: the end's own lines would otherwise never be written.
    logWithoutEventLoop();
    // Every card's microcontroller thread and card thread is told at once: their ends overlap.
    for (int k = 0; k < kMaxCards; ++k) {
        if (cards[k].mcu)
            cards[k].mcu->requestStop();
        if (cards[k].io)
            cards[k].io->requestStop();
    }
    if (scanQueue)
        scanQueue->requestStop();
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
        // stay, and the program ends without freeing them.
        shutDownOk = false;
        return false;
    }
    // One bound for all of them, as for the writes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Nmos::kStopWriteMs);
    const auto left = [until] {
        return std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        until - std::chrono::steady_clock::now())
                                        .count()));
    };
    bool ended = !scanQueue || scanQueue->stop(left());
    for (int k = 0; k < kMaxCards; ++k) {
        if (cards[k].io && !cards[k].io->stop(left()))
            ended = false;
    }
    if (!ended) {
        APP_LOG(AppLog::Info, QStringLiteral("Error: a card call has not come back within %1 s: not waited for")
                                  .arg(Nmos::kStopWriteMs / 1000));
        // The card's thread is still in the driver with this object's cards: none is freed.
        shutDownOk = false;
        // Left to its call, as the cards are.
        static_cast<void>(scanQueue.release());
        return false;
    }
    scanQueue.reset();
    if (nmos)
        nmos->enable(false);
    delete nmos;
    nmos = nullptr;
    for (int k = 0; k < kMaxCards; ++k) {
        CardRecord& c = cards[k];
        delete c.io;
        c.io = nullptr;
        delete c.st2110;
        c.st2110 = nullptr;
    }
    return true;
}

bool OvraInterface::cardsBusy() const
{
    for (int k = 0; k < cardCount; ++k) {
        if (cards[k].busy)
            return true;
    }
    return scanBusy || sdpWrites > 0;
}

bool OvraInterface::onCard(int k, std::function<void()> work, std::function<void()> back)
{
    CardQueue* io = cards[k].io;
    if (!io || shutDownDone)
        return false;
    return io->post([this, work, back] {
        work();
        if (back)
            QMetaObject::invokeMethod(this, back, Qt::QueuedConnection);
    });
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
// between any two of them, and none waits on a card: the scan and every card's steps run on
// threads of their own, which hand their results back. A scan pass each second, a ready check
// every 20 ms, the end of the pause after a failure.
void OvraInterface::startupStep()
{
    if (quitRequested)
        return;  // the event loop is ending
    switch (startupPhase) {
    case StartupPhase::Scanning: {
        if (scanBusy)
            return;
        if (!scanQueue)
            scanQueue = std::make_unique<CardQueue>();
        auto found = std::make_shared<std::vector<QRX4ScannedDevice>>();
        scanBusy = scanQueue->post([this, found] {
            *found = scanPass();
            QMetaObject::invokeMethod(this, [this, found] {
                scanBusy = false;
                takeScan(*found);
            }, Qt::QueuedConnection);
        });
        return;
    }
    case StartupPhase::WaitingReady:
        // One budget for all cards; nothing uses a card before all are ready.
        if (startupClock.elapsed() >= kReadyBudgetMs) {
            failStartup(QStringLiteral("Timed out waiting for device ready, exiting"));
            return;
        }
        askReady();
        if (startupPhase == StartupPhase::WaitingReady)
            startupStepTimer.start(kReadyCheckMs);
        return;
    case StartupPhase::Configuring:
        // A card that got ready and whose configuration does not come back is no more ready
        // than one that never got there: the same budget and the same end.
        if (startupClock.elapsed() >= kReadyBudgetMs)
            failStartup(QStringLiteral("Timed out waiting for device ready, exiting"));
        else
            startupStepTimer.start(int(kReadyBudgetMs - startupClock.elapsed()));
        return;
    case StartupPhase::Neighbours:
        finishNeighbours();
        return;
    case StartupPhase::Failed:
        QCoreApplication::exit(1);
        return;
    case StartupPhase::Idle:
        return;
    }
}

std::vector<QRX4ScannedDevice> OvraInterface::scanPass()
{
    std::vector<QRX4ScannedDevice> found;
    scanner->Rescan();
    const uint32_t count = scanner->DeviceCount();
    for (uint32_t i = 0; i < count && found.size() < size_t(kMaxCards); ++i) {
        QRX4ScannedDevice d;
        if (scanner->CopyDeviceInfo(i, d, false) && isBridgeModel(d.deviceID))
            found.push_back(d);
    }
    return found;
}

void OvraInterface::takeScan(const std::vector<QRX4ScannedDevice>& found)
{
    if (quitRequested || startupPhase != StartupPhase::Scanning)
        return;
    if (found.empty()) {
        if (startupClock.elapsed() >= kScanBudgetMs)
            failStartup(QStringLiteral("No OvraIP or EvIP found, exiting"));
        else
            startupStepTimer.start(kScanPauseMs);
        return;
    }
    cardCount = int(found.size());
    APP_LOG(AppLog::Info, QStringLiteral("Found %1 device(s)").arg(cardCount));
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        c.device = found[size_t(k)];
        c.io = new CardQueue();
        APP_LOG(AppLog::Info, QStringLiteral("Found %1 device").arg(bridgeModel(c.device.deviceID).foundName()));
    }
    startupClock.restart();
    APP_LOG(AppLog::Info, QStringLiteral("Waiting for device ready ..."));
    startupPhase = StartupPhase::WaitingReady;
    startupStep();
}

void OvraInterface::openCard(int k)
{
    CardRecord& c = cards[k];
    auto* card = new CQRX4Card(uint16_t(c.device.deviceIndex), std::string());
    c.prefs.SetCard(card, c.device.deviceID, int32_t(c.device.deviceIndex), true);
    c.prefs.loadAll();
    for (const std::string& text : c.prefs.takeStoreReports())
        APP_LOG(AppLog::Info, QStringLiteral("Error: card %1: %2").arg(k + 1).arg(QString::fromStdString(text)));
    for (const std::string& text : c.prefs.takeStoreNotices())
        APP_LOG(AppLog::Info, QStringLiteral("card %1: %2").arg(k + 1).arg(QString::fromStdString(text)));
}

void OvraInterface::askReady()
{
    bool all = true;
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        all = all && c.ready;
        if (c.ready || c.busy)
            continue;
        auto ready = std::make_shared<bool>(false);
        const bool open = c.opened;
        c.busy = onCard(k,
                        [this, k, open, ready] {
                            if (!open)
                                openCard(k);
                            CQRX4Card* card = cards[k].prefs.card();
                            *ready = card && card->IsDeviceReady(false);
                        },
                        [this, k, ready] {
                            cards[k].busy = false;
                            cards[k].opened = true;
                            cards[k].ready = *ready;
                            if (startupPhase == StartupPhase::WaitingReady && !quitRequested) {
                                for (int j = 0; j < cardCount; ++j) {
                                    if (!cards[j].ready)
                                        return;
                                }
                                finishStartup();
                            }
                        });
    }
    if (all && startupPhase == StartupPhase::WaitingReady)
        finishStartup();
}

void OvraInterface::finishStartup()
{
    startupPhase = StartupPhase::Configuring;
    startupStep();
    APP_LOG(AppLog::Info, QStringLiteral("                               ready"));
    chooseInterface();
    const bool anc = logWindow->ancChannelsOn();
    for (int k = 0; k < cardCount; ++k) {
        cards[k].busy = onCard(k, [this, k, anc] { readCardConfiguration(k, anc); },
                               [this, k] {
                                   cards[k].busy = false;
                                   cards[k].configured = true;
                                   configured();
                               });
    }
}

void OvraInterface::configured()
{
    if (quitRequested || startupPhase != StartupPhase::Configuring)
        return;
    for (int k = 0; k < cardCount; ++k) {
        if (!cards[k].configured)
            return;
    }
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        APP_LOG(AppLog::Info, QStringLiteral("dev: %1").arg(k));
        APP_LOG(AppLog::Info, QStringLiteral("   ips=%1, %2").arg(getSfpAddress(k, 0, 0, 0), getSfpAddress(k, 0, 0, 1)));
        APP_LOG(AppLog::Info, QStringLiteral("   videoFmt=%1").arg(c.videoFormat));
        // The system name and the neighbours go to the microcontroller, which may be silent.
        if (c.cardOpen) {
            const std::string lldpName =
                (getHostName() + QLatin1Char('/') + getSerialNumber(k)).toLocal8Bit().toStdString();
            c.mcu = std::make_unique<McuNeighbours>(c.device.deviceIndex, lldpName);
            c.mcu->ask();
        }
    }
    if (mdns)
        mdns->setup(getSerialNumber(0).toUtf8().constData(), getModelName(0).toUtf8().constData(),
                    getHostName().toUtf8().constData());
    startupStepTimer.stop();
    nmos = new Nmos(nullptr, this, mdns);
    if (givenScanner)
        nmos->setHttpEndpoint(httpPortWanted, httpBindAddress);
    // A microcontroller that answers gives the first resources their neighbours, so they are not
    // registered again at once; a silent one holds the start no longer than this.
    neighboursBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFirstNeighboursMs);
    startupPhase = StartupPhase::Neighbours;
    finishNeighbours();
}

void OvraInterface::finishNeighbours()
{
    const auto now = std::chrono::steady_clock::now();
    bool waiting = false;
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        if (!c.mcu || c.firstNeighbours)
            continue;
        // Looked at, never waited for: this thread goes on meanwhile.
        if (c.mcu->answered()) {
            takeNeighbours(k);
            c.firstNeighbours = true;
        } else if (now < neighboursBy) {
            waiting = true;
        }
    }
    if (waiting) {
        startupStepTimer.start(kReadyCheckMs);
        return;
    }
    startupPhase = StartupPhase::Idle;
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
    connect(&storeRetryTimer, &QTimer::timeout, this, &OvraInterface::retryStoredSdp);
    storeRetryTimer.setSingleShot(true);
    startupFinished = true;
}

void OvraInterface::readCardConfiguration(int k, bool anc)
{
    CardRecord& c = cards[k];
    c.st2110 = new CQRX4St2110Settings(c.prefs.card());
    {
        QString name = QStringLiteral("Unknown Device");
        QString serial = QStringLiteral("00000");
        const bool open = c.prefs.IsCardOpen();
        if (open) {
            name = QString::fromStdString(QRX4DeviceIDToString(c.prefs.deviceId(), c.prefs.card()->IsQmxIVProduct()));
            std::string text;
            c.prefs.card()->GetSerialNumberString(text);
            serial = QString::fromStdString(text);
        }
        QRX4NetworkSettings network[2];
        c.st2110->ReadNetworkSettings(0, network[0]);
        c.st2110->ReadNetworkSettings(1, network[1]);
        std::lock_guard<std::mutex> values(c.valuesLock);
        c.cardOpen = open;
        c.deviceName = name;
        c.serial = serial;
        if (!open)
            c.chassisId[0] = c.chassisId[1] = QStringLiteral("00-00-00-00-00-00");
        c.network[0] = network[0];
        c.network[1] = network[1];
    }
    readMacs(k);
    readPtp(c);
    c.videoFormat = int32_t(c.prefs.GetCurrentVideoFormat(true));
    IpConfigNetwork2110 net;
    c.prefs.GetIpConfigNetwork2110(net, false);
    c.receiveMatchMask = net.receiveMatchMask();
    for (int s = 0; s < 4; ++s) {
        for (int format = FormatVideo; format <= FormatAnc; ++format) {
            const uint32_t stream = streamIndex(format, s + 1);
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
    // The receivers the node will have: what they hold, and the SDP each one keeps.
    if (bridgeModel(c.device.deviceID).rgb12)
        return;
    for (int format = FormatVideo; format <= (anc ? FormatAnc : FormatAudio); ++format) {
        for (int n = 1; n <= 4; ++n) {
            readReceive(c, streamIndex(format, n));
            const bool read = restoreSdp(format, k, n - 1, c.storedSdp[format - 1][n - 1], true);
            c.sdpUnread[format - 1][n - 1] = !read;
            c.sdpToHand[format - 1][n - 1] = read;
        }
    }
}

void OvraInterface::readMacs(int k)
{
    CardRecord& c = cards[k];
    QString macs[2];
    {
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
    CardRecord& c = cards[k];
    bool unread = false;
    for (const QString& id : nmos->getReceiverIds()) {
        if (Resource::channelOf(id) != k)
            continue;
        // Read with the card's configuration, on its thread.
        const int n = nmos->getResourceIndex(id);
        const int format = nmos->isVideo(id) ? FormatVideo : nmos->isAudio(id) ? FormatAudio : FormatAnc;
        if (n < 1 || n > 4) {
            APP_LOG(AppLog::Debug, QStringLiteral("couldn't find resource ID -%1").arg(id));
            continue;
        }
        // Not read is not empty: handing "" would remove the file and its keys.
        unread = unread || c.sdpUnread[format - 1][n - 1];
        if (!c.sdpToHand[format - 1][n - 1])
            continue;
        c.sdpToHand[format - 1][n - 1] = false;
        nmos->writeReceiverSdp(id, c.storedSdp[format - 1][n - 1], QStringLiteral("stored SDP"));
    }
    c.sdpRetrying = unread;
    if (unread && !storeRetryTimer.isActive())
        storeRetryTimer.start(kStoreRetryMs);
}

void OvraInterface::retryStoredSdp()
{
    if (quitRequested)
        return;
    bool again = false;
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        if (!c.sdpRetrying)
            continue;
        // The poll's turn: the next tick tries again.
        if (c.busy) {
            again = true;
            continue;
        }
        c.busy = onCard(k,
                        [this, k] {
                            CardRecord& card = cards[k];
                            for (int format = FormatVideo; format <= FormatAnc; ++format)
                                for (int n = 1; n <= 4; ++n) {
                                    if (!card.sdpUnread[format - 1][n - 1])
                                        continue;
                                    QString& text = card.storedSdp[format - 1][n - 1];
                                    text.clear();
                                    if (restoreSdp(format, k, n - 1, text)) {
                                        card.sdpUnread[format - 1][n - 1] = false;
                                        card.sdpToHand[format - 1][n - 1] = true;
                                    }
                                }
                        },
                        [this, k] {
                            cards[k].busy = false;
                            if (!quitRequested)
                                restoreReceiverSdp(k);
                        });
    }
    if (again)
        storeRetryTimer.start(kStoreRetryMs);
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
