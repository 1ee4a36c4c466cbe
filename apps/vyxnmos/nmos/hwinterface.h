#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

#include "applog/applog.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

class CardQueue;
class Mdns;

// One network port of a card.
struct NetworkInterfaceInfo {
    QString name;             // "eth0", "eth1": what "interface_bindings" names
    QString macAddress;       // six lower-case hex bytes joined by "-"
    QString switchChassisId;  // may be empty
    QString switchPortId;     // may be empty

    bool operator==(const NetworkInterfaceInfo& o) const;
    bool operator!=(const NetworkInterfaceInfo& o) const { return !(*this == o); }
};

// Input of HWInterface::buildSdp: one sender and its two legs.
struct SdpStreamInfo {
    QString senderId;
    int card = 0;
    int stream = 0;
    bool legEnabled[2] = {false, false};
    QString sourceIp[2];
    QString destinationIp[2];
    int destinationPort[2] = {0, 0};
};

// The node's only view of the hardware. Exactly one instance lives in the
// process; it is also the log channel of the whole application layer.
//
// Threads. Every hook but setHardwareParams is called on the GUI thread; setHardwareParams on
// the card's thread (cardQueue), else on one the node keeps for the card. These are also called
// from the HTTP server's worker threads, while the node's state lock is held
// shared, by reads of the Node's JSON, the IS-05 constraints and the sender
// SDP, and must be safe to call concurrently with the GUI thread's own work:
// getPtpGrandmaster, getPtpDomain, getTimeNs (and so getTimeStamp), getDeviceDescription,
// getPayloadType, getVideoFormat, getAudioFormat, getSfpAddress. Answer them
// from state the implementation keeps, not by waiting for the card: a worker
// waiting there keeps the GUI thread from changing the node.
// The node builds and refreshes resources (init, createResources,
// updateResources) with its state lock released while it asks the hooks;
// IS-05 staging and activation read getTimeNs and getSfpAddress with the
// lock held.
// log() may be called from any thread.
class HWInterface : public QObject {
    Q_OBJECT
public:
    enum MsgType : int32_t {
        MsgInfo = AppLog::Info,
        MsgDebug = AppLog::Debug,
        MsgDnsDebug = AppLog::DnsDebug,
        MsgVerbose = AppLog::Verbose
    };
    Q_ENUM(MsgType)

    // `mdns` is kept for the implementation, not owned. Installs log() as the
    // sink of APP_LOG.
    HWInterface(QObject* parent, Mdns* mdns);
    ~HWInterface() override;

    // Emits newMsg on the process-wide instance; dropped when none exists.
    // Callable from any thread. `file` must be a string literal: it is carried,
    // not copied.
    static void log(MsgType type, const QString& msg, const char* file, int line);
    // From now on a line logged on this object's thread goes to logMessage at once, not queued:
    // once the event loop has ended (the program's end) nothing would deliver it.
    void logWithoutEventLoop() { directLog.store(true); }

    virtual void getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                               QString& deviceName) = 0;
    // The port the node's links carry (href, API endpoints, controls, manifests): the one served.
    virtual int getHttpPort() = 0;
    virtual QString getModelName(int card) = 0;
    // "%u:%u" of the card's TAI seconds and nanoseconds: every version and
    // IS-05 time in the system.
    virtual QString getTimeStamp();
    virtual QString getHostName() = 0;
    virtual QString getHostAddress() = 0;
    virtual QString getSfpAddress(int card, int format, int stream, int leg) = 0;
    virtual QString getDeviceLabel(int card) = 0;
    virtual QString getSerialNumber(int card) = 0;
    virtual QString getDeviceDescription(int card) = 0;
    virtual QStringList getSearchDomains() = 0;
    virtual void setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                           const QString& priority) = 0;
    // True only with a fixed registry configured; outputs untouched otherwise.
    virtual bool getFixedRegistry(QString& address, int& port, int& version) = 0;
    // Shorter than 23 characters means no PTP reference.
    virtual QString getPtpGrandmaster() = 0;
    virtual int getDeviceCount() = 0;
    // Order 2 lists the card's second port first; every other order the first.
    virtual QList<NetworkInterfaceInfo> getInterfaces(int card, int order) = 0;
    virtual void setRegistryAddress(const QString& address) = 0;
    virtual uint64_t getTimeNs() = 0;
    virtual QRX4VideoFormat getVideoFormat(int card, int stream) = 0;
    // Packet-time code 0 is 0.125 ms packets, anything else 1 ms.
    virtual void getAudioFormat(int card, int stream, int& channelCount, int& packetTimeCode) = 0;
    virtual uint16_t getPayloadType(int card, int stream, int format) = 0;
    virtual void getStreamParams(int card, int stream, int format, int leg, QString& sourceIp, QString& sourcePort,
                                 QString& destinationIp, QString& destinationPort, bool& enabled) = 0;
    virtual bool isDualPath(int card, int stream, bool transmit) = 0;
    // The PTP domain number (0-255) of the grandmaster getPtpGrandmaster names.
    virtual int getPtpDomain() = 0;
    // A receiver's one leg as the card receives it now: the destination
    // address and port of the stream's active receive link and whether that
    // link is enabled. False, outputs untouched, when the card cannot tell.
    virtual bool getReceiveParams(int card, int stream, int format, QString& destinationIp, QString& destinationPort,
                                  bool& enabled) = 0;
    // The source address the stream's active receive filter matches on, "" when it matches on
    // none. False, output untouched, when the card cannot tell (so here).
    virtual bool getReceiveSource(int card, int stream, int format, QString& sourceIp);

    // Takes the card for the node's reads of it on this thread, unless a write holds it (one
    // that may not come back): then false, nothing taken. Each true is ended by releaseCard.
    // Without a lock of its own, always true.
    virtual bool holdCard(int card);
    virtual void releaseCard(int card);
    // The thread that runs every call of the card, when the hardware keeps one: the node's
    // writes go there too, in order with the hardware's own calls, and the hardware ends it.
    // Null (so here): the node keeps a thread of its own for the card's writes.
    virtual CardQueue* cardQueue(int card);

    // The sender's SDP text, LF line ends. Reads the resource list: callers
    // hold the node's state lock like for any other resource read.
    QString buildSdp(const SdpStreamInfo& info);

    // Applies an activation's active parameters, or a receiver target's unsubscribe, to the card, all or
    // nothing (on the node's writes thread of the card, one call at a time per card, the node's
    // state lock not held; what it changes of the node it hands to the GUI thread). ""
    // when the card took all of it. Otherwise what the card refused, naming the call and the
    // register, or the destination it could not resolve: the stream is then put back as it was
    // before, and where even that fails the resource's active parameters show what the card
    // holds.
    virtual QString setHardwareParams(const QString& id, const QString& data) = 0;

signals:
    void newMsg(HWInterface::MsgType type, QString msg, const char* file, int line);

public slots:
    virtual void setVideoSDP(QString id, QString sdp) = 0;
    virtual void setAudioSDP(QString id, QString sdp) = 0;
    virtual void setAncSDP(QString id, QString sdp) = 0;
    virtual void logMessage(HWInterface::MsgType type, QString msg, const char* file, int line) = 0;

protected:
    Mdns* mdns;

private:
    // Set once and read by log() on this object's thread only.
    std::atomic<bool> directLog{false};
};

Q_DECLARE_METATYPE(const char*)
