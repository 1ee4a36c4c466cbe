#ifndef APPS_VYXNMOS_OVRAINTERFACE_H
#define APPS_VYXNMOS_OVRAINTERFACE_H

#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

#include "libvyxretail/src/r2prefs.h"
#include "mcuneighbours.h"
#include "nmos/activations.h"
#include "nmos/hwinterface.h"
#include "vyxbase/system/vyxsysteminfo.h"
#include "vyxqrx4/src/card/qrx4devicescanner.h"
#include "vyxqrx4/src/st2110/qrx4networksettings.h"
#include "vyxqrx4/src/st2110/qrx4ptpinfo.h"
#include "vyxqrx4/src/st2110/qrx4transmitstreamsettings.h"

class BridgeRecords;
class CQRX4Card;
class CQRX4St2110Settings;
class IpConfigReceive2110;
class LogWindow;
class QDialog;
class Nmos;
class QJsonObject;
struct QRX4ReceiveStreamSettings;

// The card bridge: the node's hardware interface over the maker's ST 2110 IP cards. Finds the
// cards, waits for them, builds the node from their configuration, applies IS-05 changes
// (directly, or through the device settings while the agent service runs) and polls the cards
// for changes made by other tools. Lives on the GUI thread, which makes no driver call: the
// start-up's, the poll's, the activations' (setHardwareParams) and every other call of a card
// run on the card's own thread (`io`), in the order they were handed over, which hands back
// what it found.
// The hardware answers come from the kept values, and the node's reads of them wait for no
// write (holdCard). One thread per card is what keeps the driver's calls of a card apart: its
// driver expects one at a time, and the microcontroller mailbox is shared.
class OvraInterface : public HWInterface {
    Q_OBJECT

public:
    static const int kMaxCards = 5;

    // startMode: 0 normal, 1 no card start-up ("-s"), 2 ("-d", like 0).
    OvraInterface(QObject* application, Mdns* mdns, LogWindow* logWindow, int startMode);
    // For tests: the start-up runs when the caller calls startupTimeout, its steps as the event
    // loop turns (started() tells its end), over the cards that `scanner` (not owned) lists, and
    // the node serves on `httpPort` of `bindAddress` (0: any free port).
    OvraInterface(QObject* application, Mdns* mdns, LogWindow* logWindow, CQRX4DeviceScanner* scanner,
                  quint16 httpPort, const QString& bindAddress);
    ~OvraInterface() override;

    // The node once start-up built it, else null; not owned by the caller.
    Nmos* node() const { return nmos; }
    // True once the start-up has built every resource and the poll runs.
    bool started() const { return startupFinished; }
    // Test hook: a poll, a start-up step or a stored SDP's write is still on a card's thread.
    bool cardsBusy() const;
    // Stops the node and every card's thread. False when one is left in a driver call that has
    // not come back: the bridge must then not be destroyed (the call still uses it), and the
    // process ends without running its static destructors. The destructor calls it too.
    bool shutDown();

    // Start mode of a command line: exactly one argument "-d" gives 2, "-s" 1, anything else 0.
    static int startModeOf(int argc, const char* const* argv);
    // True when every field of the two records is equal; logs each difference (verbose on).
    bool sameTransmitSettings(const QRX4TransmitStreamSettings& now, const QRX4TransmitStreamSettings& stored);
    // The resolver's "search" domains joined by commas ($VYX_RESOLV_CONF, else /etc/resolv.conf).
    static QString searchList();
    // Six bytes from two registers, most significant first: "%02x-...".
    static QString macText(uint32_t high, uint32_t low);

    // ---- hardware answers ----
    void getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                       QString& deviceName) override;
    int getHttpPort() override;
    QString getModelName(int card) override;
    QString getHostName() override;
    QString getHostAddress() override;
    QString getSfpAddress(int card, int format, int stream, int leg) override;
    QString getDeviceLabel(int card) override;
    QString getSerialNumber(int card) override;
    QString getDeviceDescription(int card) override;
    QStringList getSearchDomains() override;
    void setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                   const QString& priority) override;
    bool getFixedRegistry(QString& address, int& port, int& version) override;
    QString getPtpGrandmaster() override;
    int getDeviceCount() override;
    QList<NetworkInterfaceInfo> getInterfaces(int card, int order) override;
    void setRegistryAddress(const QString& address) override;
    uint64_t getTimeNs() override;
    QRX4VideoFormat getVideoFormat(int card, int stream) override;
    void getAudioFormat(int card, int stream, int& channelCount, int& packetTimeCode) override;
    uint16_t getPayloadType(int card, int stream, int format) override;
    void getStreamParams(int card, int stream, int format, int leg, QString& sourceIp, QString& sourcePort,
                         QString& destinationIp, QString& destinationPort, bool& enabled) override;
    bool isDualPath(int card, int stream, bool transmit) override;
    int getPtpDomain() override;
    bool getReceiveSource(int card, int stream, int format, QString& sourceIp) override;
    bool getReceiveParams(int card, int stream, int format, QString& destinationIp, QString& destinationPort,
                          bool& enabled) override;
    QString setHardwareParams(const QString& id, const QString& data) override;
    bool holdCard(int card) override;
    void releaseCard(int card) override;
    CardQueue* cardQueue(int card) override;

    // ---- receiver SDP ----
    // Clears text; the file's whole content when it is a regular file of this user (or root)
    // in a folder of theirs, not a link, at most kMaxSdpFileBytes. Returns why the file was
    // refused, "" when it was read or is not there.
    static QString readSdpFile(const QString& path, QString& text);
    static const int kMaxSdpFileBytes;
    void restoreVideoSdp(int card, int receiver, QString& text);
    void restoreAudioSdp(int card, int receiver, QString& text);
    void restoreAncSdp(int card, int receiver, QString& text);

    void chooseInterface();
    // Why a fixed registry's settings values are refused, "" when they are taken.
    static QString fixedRegistryRefusal(const QString& ip, const QVariant& port, const QVariant& version);
    // The fixed registry from its three values: none when one is missing, none (logged) when
    // one is refused.
    void takeFixedRegistry(const QString& ip, const QVariant& port, const QVariant& version);
    bool selectInterfaceForRegistry();

public slots:
    void startupTimeout();
    void timeout();
    void updateTimeout();
    void logMessage(HWInterface::MsgType type, QString msg, const char* file, int line) override;
    void enableNmos(bool enable);
    void selectInterface();
    void setRegistry();
    void setVideoSDP(QString id, QString sdp) override;
    void setAudioSDP(QString id, QString sdp) override;
    void setAncSDP(QString id, QString sdp) override;
    void quit();

private:
    enum Format { FormatVideo = 1, FormatAudio = 2, FormatAnc = 3 };

    struct CardRecord {
        QRX4ScannedDevice device;
        R2Prefs prefs;
        CQRX4St2110Settings* st2110 = nullptr;
        // The card's own thread: every driver call on it, the activations' writes too, one after
        // another. Made at the open; left (never freed) when a call on it does not come back.
        CardQueue* io = nullptr;
        // A start-up step or a poll of this card is on `io`: one at a time (GUI thread).
        bool busy = false;
        // The agent was seen gone: the next poll reads every stream of the card, and what the
        // device settings said of them gives way to what the card holds in the active parameters.
        std::atomic<bool> agentLeft{false};
        std::atomic<bool> sendersBack{false};
        bool opened = false;
        bool ready = false;
        bool configured = false;
        // Read once at the start, with the configuration (under valuesLock).
        bool cardOpen = false;
        QString serial = QStringLiteral("00000");
        QString deviceName = QStringLiteral("Unknown Device");
        // The stored SDP of receiver n (0-3) of each format, read at the start (GUI thread after).
        QString storedSdp[3][4];
        // Written on the card's thread, read here once its work came back: the stored SDP is
        // read and not yet handed to the node, or could not be read (another process held the
        // store) and is read again until it can be.
        bool sdpToHand[3][4] = {};
        bool sdpUnread[3][4] = {};
        // Some stored SDP of this card is still to be read again (this thread's own copy).
        bool sdpRetrying = false;
        // Each receive stream (0-11) as last read: at the start, after each write of it, and at
        // a poll after a failed read (under valuesLock).
        struct Receive {
            bool known = false;
            QString destinationIp;
            QString destinationPort;
            bool enabled = false;
            // The filter's source, "" when it does not match on one.
            QString sourceIp;
        };
        Receive receive[12];
        // What the last activation the card took gave each receive stream (card's thread only):
        // an SDP sets the filter's source once, when it is new; a leg then changes it only as
        // far as its source_ip changed.
        struct Applied {
            QString sdp;
            // The leg and its source_ip, as compact JSON.
            QByteArray leg;
            QByteArray source;
            bool sourceFromSdp = false;
        };
        Applied applied[12];
        bool ptpTimeKept = false;
        // The kept values: the card as last seen (start-up, the 250 ms poll, and each write the
        // bridge makes). Written on the card's threads under valuesLock.
        QRX4NetworkSettings network[2];
        QRX4TransmitStreamSettings videoTx[4];
        QRX4TransmitStreamSettings audioTx[4];
        QRX4TransmitStreamSettings ancTx[4];
        bool videoLinkEnable[4][2] = {};
        bool audioLinkEnable[4][2] = {};
        bool ancLinkEnable[4][2] = {};
        // Each port's MAC address and its LLDP neighbour, as getInterfaces answers them.
        QString macAddress[2];
        QString chassisId[2];
        QString portId[2];
        QRX4PTPInfo ptp = {};
        // The card's PTP time at the last read and the host's steady clock then.
        uint64_t ptpTimeNs = 0;
        std::chrono::steady_clock::time_point ptpTimeAt;
        uint64_t lastTimeNs = 0;
        int32_t videoFormat = 0;
        bool resourcesChanged = false;
        // The links' state as the poll last saw it, once it has (the card's thread only).
        bool linkUp[2] = {false, false};
        bool linkStateKnown = false;
        uint32_t receiveMatchMask = 0;
        // False until both ports' MAC registers were read (the card's thread).
        bool macsRead = false;
        bool macFailureLogged = false;
        // Asks the microcontroller off the GUI thread; made at start-up (GUI thread).
        std::unique_ptr<McuNeighbours> mcu;
        bool mcuSilent = false;
        // The start has taken the microcontroller's first answer (GUI thread).
        bool firstNeighbours = false;
        bool systemNameReported = false;
        // Receive streams (0-11) whose registers could not be read: logged once, and their
        // active parameters take the card's values at the next poll that reads them (card's thread).
        std::set<uint32_t> receiveReadFailing;
        // Guards the kept values above against the card's thread's writes while the GUI thread
        // and HTTP workers read them. Held for copies only, never while the card is asked.
        mutable std::mutex valuesLock;
        // Held by an activation's write for its whole time, and shared by the node's reads of
        // the kept values, which try it only (holdCard): they read no half-written card.
        std::shared_mutex writeGate;

        // The links a transmit stream is configured for: the card's enables, save those a failed
        // put-back left, which neither the constraints nor the next activation follow.
        struct Links {
            bool configured[2] = {false, false};
            // What a failed put-back left, while the card holds it.
            bool left[2] = {false, false};
            bool leftByPutBack = false;
        };
        // By format (1, 2, 3) and stream (0-3). The card's thread's; `configured` written under
        // valuesLock too, for the hardware answers.
        Links links[3][4];

        // The last-seen settings and link pair of stream s (0-3) of a format (1, 2, 3).
        QRX4TransmitStreamSettings& transmit(int format, int s);
        bool* linkEnable(int format, int s);
        Links& linksOf(int format, int s) { return links[format - 1][s]; }
    };

    enum class StartupPhase { Idle, Scanning, WaitingReady, Configuring, Neighbours, Failed };
    // Logs; 6 s later the event loop ends with code 1.
    void failStartup(const QString& message);
    void startupStep();
    // One scan (on the scan thread): the supported cards found.
    std::vector<QRX4ScannedDevice> scanPass();
    void takeScan(const std::vector<QRX4ScannedDevice>& found);
    // Opens card k and binds it to its store (on its thread).
    void openCard(int k);
    // Each card's thread asked the next step of the ready wait: its open, then its ready check.
    void askReady();
    // The rest of the start-up, once every card is ready: the node and its resources.
    void finishStartup();
    void configured();
    void finishNeighbours();
    // Reads the card's configuration into the kept values (on its thread).
    void readCardConfiguration(int k, bool anc);
    // Reads both ports' MAC registers into the kept values; logs the first failure (card's thread).
    void readMacs(int k);
    // Receive stream s's (0-11) registers into the kept values: false when they could not be
    // read, the stream then marked failing (logged once). On the card's thread.
    bool readReceive(CardRecord& card, uint32_t s);
    // Runs `work` on card k's thread, then `back` (if any) on this one; false when the card has
    // no thread to take it (none yet, or stopping).
    bool onCard(int k, std::function<void()> work, std::function<void()> back);
    // One card's poll on its thread: the receive streams whose registers were read again after
    // a failure.
    std::vector<uint32_t> pollCard(int k, bool agent);
    // Back on this thread with the receive streams card k's poll read again.
    void polled(int k, const std::vector<uint32_t>& receivesBack);
    // Takes what the microcontroller answered since the last tick and asks it again.
    void pollMicrocontroller(int k);
    // Takes card k's neighbours answer, if one came, logging a silence or its end: true when
    // the neighbours changed.
    bool takeNeighbours(int k);
    // Active parameters of receivers whose card registers were read again take the card's.
    void retakeReceives(int k, const std::vector<uint32_t>& streams);
    // Hands the node every stored SDP of card k read and not handed yet; one not read is read
    // again by storeRetryTimer.
    void restoreReceiverSdp(int k);
    void retryStoredSdp();
    void markChanged(CardRecord& card);
    // Turns the log kinds that no switch shows off at their source, so that nobody formats them.
    void applyLogSwitches();
    void refreshAllCards();
    void takeInterfaceChoice();
    void takeRegistryChoice();
    // Card 0's agent heartbeat (on its thread).
    void checkAgent();
    // Takes the enables `now` of transmit stream s (0-3) as the links it is configured for,
    // unless they are what a failed put-back left; true when that changed. On the card's thread.
    static bool takeLinks(CardRecord& card, int format, int s, const bool now[2]);
    // Logs each link of the card going down or coming up.
    void pollLinks(CardRecord& card);

    // Card 0's PTP state as kept (zeros before the card is read).
    QRX4PTPInfo ptpInfo();
    // Reads card `k`'s PTP state and time into the kept values (the card's thread).
    void readPtp(CardRecord& card);
    // Stores a PTP time read from the card with the moment it was read.
    static void keepPtpTime(CardRecord& card, uint64_t ns);
    // setSdp on the card's thread of resource `id`.
    void setSdpOnCard(int format, const QString& id, const QString& sdp);
    // Those handed to a card's thread and not yet back.
    int sdpWrites = 0;
    // The receiver SDP slot of a format, shared by the three public ones; false when a write
    // of the SDP file or the store failed.
    bool setSdp(int format, const QString& id, const QString& sdp);
    // The receive record's entry (all four video entries for a multi-stream SDP) filled from
    // the SDP; false when the parser refused it (the record then as it was).
    bool fillReceiveRecord(CardRecord& c, int format, int entry, const QString& sdp, IpConfigReceive2110& record);
    // A receiver's stored SDP on its way: the new file written beside the receiver's own, the
    // keys not yet changed. One never committed leaves nothing behind.
    struct PendingSdp {
        PendingSdp() = default;
        PendingSdp(const PendingSdp&) = delete;
        PendingSdp& operator=(const PendingSdp&) = delete;
        ~PendingSdp();
        // False when the store keeps the receiver as it is.
        bool needed = false;
        int format = 0;
        int n = 0;
        // What the file is to hold, "" for no file.
        QString text;
        QString path;
        // The file written beside `path`, until it is renamed over it.
        QString written;
    };
    // Receiver n's (from 1) SDP ("" for none) made ready to store: "" when its file could be
    // written beside the receiver's own (or none is needed), else why not, logged. Without
    // `always`, an empty SDP where none is stored needs nothing. On the card's thread.
    QString prepareSdp(CardRecord& c, int format, int n, const QString& sdp, bool always, PendingSdp& pending);
    // The prepared SDP made the receiver's: its keys, then the file renamed into place (or
    // removed). "" when all of it was taken; else why not, logged, the keys put back and the old
    // file whole. On the card's thread.
    QString commitSdp(CardRecord& c, PendingSdp& pending);
    // A receiver's SDP file in two steps: the text into a new file beside path (its name in
    // `written`), then that file renamed over whatever has the name (a symbolic link itself, not
    // what it names) and the folder synced (a failed sync is logged; the file stands). False
    // when it could not be done, path as it was.
    bool prepareSdpFile(const QString& sdp, const QString& path, QString& written);
    bool commitSdpFile(const QString& written, const QString& path);
    // Removes the file or a link in its place; true also when nothing is there.
    bool removeSdpFile(const QString& path);
    // Receiver `receiver` (from 0)'s stored SDP into text, made to agree with the card: a file
    // the card's stream is not is moved aside, not shown (text empty), as is an empty, refused
    // or oversized one; a file the keys lack (a new or repaired store) is taken back. With
    // atStart, leftovers of an unfinished write beside the file are removed. False, text
    // untouched, when the store could not be read: call again later.
    bool restoreSdp(int format, int card, int receiver, QString& text, bool atStart = false);
    // Renames a stored SDP file that cannot be shown to a dated name beside it, with a line
    // naming both; false (logged) when it stays.
    bool moveSdpAside(const QString& name, const QString& path, const QString& why);
    void removeSdpLeftovers(const QString& name, const QString& path);
    // Whether the card's receive stream is what the SDP describes; true when either is unknown
    // and when the agent programs the card.
    bool cardHoldsSdp(CardRecord& c, int format, int receiver, const QString& sdp);
    // Where setSdp keeps receiver n's (from 1) SDP of that format on card k.
    QString sdpFilePath(int format, int k, int n);
    // Parses an SDP with the format's single-stream parser over what out holds; false when
    // refused (out may then be partly changed).
    bool parseSdp(CardRecord& card, int format, const std::string& sdp, QRX4ReceiveStreamSettings& out);

    // What became of one stream's activation.
    struct Outcome {
        // "" when the card (or the store) took all of it; else what it refused.
        QString refusal;
        // Refused, and the stream is as it was before.
        bool putBack = true;
    };
    // Each all or nothing: a refused write puts back the writes made before it.
    Outcome applySenderAgent(CardRecord& card, int format, int n, const QJsonObject& object);
    Outcome applySenderDirect(CardRecord& card, int format, int n, const QJsonObject& object);
    Outcome applyReceiverAgent(CardRecord& card, int format, int n, const QJsonObject& object);
    Outcome applyReceiverDirect(CardRecord& card, int format, int n, const QJsonObject& object);
    // Links off, the stream written, the links as `enable` says; returns the first refusal,
    // which ends it unless `allWrites` (a put-back makes every write). `linkChanged` (or null)
    // names the links whose destination is new.
    QString writeTransmit(CardRecord& card, uint32_t stream, const QRX4TransmitStreamSettings& settings,
                          const bool enable[2], const QString& name, const bool* linkChanged, bool allWrites);
    // The links `enabled` off, the filter of `link` written, the links `after` on; as writeTransmit.
    QString writeReceive(CardRecord& card, uint32_t stream, uint32_t link, const QRX4ReceiveStreamSettings& settings,
                         const bool enabled[2], const bool after[2], const QString& name, bool allWrites);
    // "card 1 video receiver 2": how the error lines name a stream.
    QString streamName(const CardRecord& card, int format, bool sender, int n) const;
    // A write that failed, logged as an error line (log window and stderr); returns the line
    // without its "Error: ", which the controller's answer carries.
    QString logWriteError(const QString& stream, const char* call, const QString& reason);
    // "" when ok; else the card's reason (and the register it refused) and `detail`, logged.
    QString cardWrite(CardRecord& card, bool ok, const QString& stream, const char* call,
                      const QString& detail = QString());
    // "" when ok; else the store's reason, logged.
    QString storeWrite(CardRecord& card, bool ok, const QString& stream, const char* call);
    // Refused (logged) when a store read since the last check got no answer because another
    // process holds the store locked: its default is not what the store holds.
    QString storeRead(CardRecord& card, const QString& stream, const char* call);
    // The refusal, logged, when a link marked in `needed` is down (the card's number for link 2
    // is `link2Error`); else "".
    QString linkDownRefusal(CardRecord& card, const bool needed[2], const QString& stream, const char* call,
                            int32_t link2Error);
    // A copy of what the card's receive stream holds, as last read; false when not yet known.
    bool keptReceive(int card, int stream, int format, CardRecord::Receive& out);
    // A stream's transmit settings and link enables, or its receive enables and the filter of
    // the link it receives on (`link`), as the card holds them: "" when every read came back,
    // else "register 0x... not read", and nothing read may then be written back.
    QString readTransmitState(CardRecord& card, uint32_t stream, QRX4TransmitStreamSettings& settings,
                              bool enable[2]);
    QString readReceiveState(CardRecord& card, uint32_t stream, QRX4ReceiveStreamSettings& settings, bool enable[2],
                             int& link);
    // Whether a refused activation's stream is as it was, told in the log.
    void logPutBack(bool putBack, const QString& stream);

    Nmos* nmos = nullptr;
    LogWindow* logWindow;
    CQRX4DeviceScanner ownScanner;
    CQRX4DeviceScanner* scanner;
    // Built over a given scanner: the node's endpoint is the test's.
    bool givenScanner = false;
    quint16 httpPortWanted = 0;
    QString httpBindAddress;
    VYXSystemInfo sysInfo;
    QTimer startupTimer;
    // Drives the start-up's steps after the first tick of startupTimer.
    QTimer startupStepTimer;
    StartupPhase startupPhase = StartupPhase::Idle;
    // Since the scan began, then since the ready wait began.
    QElapsedTimer startupClock;
    QTimer pollTimer;
    QTimer updateTimer;
    // Reads again the stored SDP that another process's lock kept from the start.
    QTimer storeRetryTimer;
    // Registration state texts: written on the GUI thread, read nowhere else.
    QString statusText[5];
    QMap<QString, QString> interfaceAddresses;
    // Guards hostAddress, which HTTP workers read while the GUI thread may choose again.
    mutable std::mutex hostLock;
    QString hostAddress;
    QString interfaceName;
    QString registryAddress;
    // Written by the poll, read by the node's card writes.
    std::atomic<bool> agentRunning{false};
    // Card 0's thread only.
    int32_t lastAgentCheck = -1;
    bool agentReportPending = true;
    int startMode;
    // Freed with the bridge, unless a card's thread is left in a driver call.
    CardRecord* cards = new CardRecord[kMaxCards];
    int cardCount = 0;
    // The device scan's thread, while the start-up scans.
    std::unique_ptr<CardQueue> scanQueue;
    bool scanBusy = false;
    // When the start stops waiting for the microcontrollers' first neighbours.
    std::chrono::steady_clock::time_point neighboursBy;
    bool startupFinished = false;
    bool shutDownDone = false;
    bool shutDownOk = true;
    QString registryIp;
    int registryPort = 0;
    int registryVersion = 0;
    bool quitRequested = false;
    // The tray dialog open now, one at a time, shown without an event loop of its own so that
    // the GUI thread goes on meanwhile; and the values it edits (they outlive it).
    QPointer<QDialog> openDialog;
    QString dialogAddress;
    int dialogPort = 0;
    int dialogVersion = 0;
    QString dialogChoice;
    // Shows the dialog (taken over); `accepted` runs when it is accepted, unless the program
    // is ending meanwhile.
    void showDialog(QDialog* dialog, std::function<void()> accepted);
    bool startupRunning = false;
    int pollTickCount = 0;
    // Card k's stream s (0-11), format and number (from 1).
    static uint32_t streamIndex(int format, int n) { return uint32_t(n - 1 + 4 * (format - 1)); }
};

#endif
