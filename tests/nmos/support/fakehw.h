#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

#include "nmos/hwinterface.h"

// A hardware interface with settable answers, for node tests and harnesses.
// Every hook reads under one lock, so HTTP workers may call it while a test
// changes answers. Defaults describe one dual-port card whose streams are
// all disabled; unset per-stream answers read as zero / empty.
class FakeHW : public HWInterface {
    Q_OBJECT
public:
    struct StreamParams {
        QString sourceIp;
        QString sourcePort;
        QString destinationIp;
        QString destinationPort;
        bool enabled = false;
    };
    struct LoggedMessage {
        MsgType type;
        QString msg;
        QString file;
        int line;
    };
    struct SdpCall {
        int format;  // 1 video, 2 audio, 3 anc: which slot was called
        QString id;
        QString sdp;
    };

    // Hooks a test can make slow.
    enum class Hook { DeviceLabel, DualPath };

    explicit FakeHW(QObject* parent = nullptr);
    ~FakeHW() override;

    // --- answers ---
    void setHostName(const QString& v);
    void setHostAddress(const QString& v);
    void setHttpPort(int v);
    void setDeviceCount(int v);
    // The card's two ports in their natural order (first port first).
    void setInterfaces(int card, const QList<NetworkInterfaceInfo>& ports);
    void setSfpAddress(int card, int leg, const QString& v);
    void setDeviceLabel(int card, const QString& v);
    void setDeviceDescription(int card, const QString& v);
    void setModelName(int card, const QString& v);
    void setSerialNumber(int card, const QString& v);
    void setPtpGrandmaster(const QString& v);
    void setPtpDomain(int v);
    // What getReceiveParams answers for a receiver; unset it answers false.
    void setReceiveParams(int card, int stream, int format, const StreamParams& v);
    // A fixed card time; stops the running clock.
    void setTimeNs(uint64_t v);
    // From now on the card's time is the host's clock as TAI (37 s ahead of
    // UTC), read at every call.
    void runTaiClock();
    void setVideoFormat(int card, int stream, QRX4VideoFormat v);
    void setAudioFormat(int card, int stream, int channels, int packetTimeCode);
    void setPayloadType(int card, int stream, int format, uint16_t v);
    void setStreamParams(int card, int stream, int format, int leg, const StreamParams& v);
    void setDualPath(int card, int stream, bool transmit, bool v);
    // Unset (getFixedRegistry false) while `address` is empty.
    void setFixedRegistry(const QString& address, int port, int version);
    void setSearchDomains(const QStringList& v);

    // --- a slow card ---
    // Calls of `hook` wait until releaseHook (at most 30 s), as on a card
    // that is slow to answer. Other hooks answer as usual.
    void holdHook(Hook hook);
    // True once a caller waits in the held hook; false after `timeoutMs`.
    bool waitForHeldCall(int timeoutMs);
    void releaseHook();

    // --- what the node told it ---
    QList<LoggedMessage> loggedMessages() const;
    QList<SdpCall> sdpCalls() const;
    QList<QPair<QString, QString>> hardwareParams() const;
    // From now on setHardwareParams of `id` answers `why` (the card refused); "" takes it again.
    void refuseHardwareParams(const QString& id, const QString& why);
    // Runs inside every setHardwareParams, as the card is being written (the call already
    // recorded).
    std::function<void()> duringHardwareParams;
    // A write holds `card`, as the card's own lock would: holdCard of it is false meanwhile.
    void setCardHeld(int card, bool held);
    // Forgets the calls recorded so far (a long run keeps its memory flat).
    void clearCalls();
    QStringList status() const;
    QString registryAddress() const;

    // --- HWInterface ---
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
    bool getReceiveParams(int card, int stream, int format, QString& destinationIp, QString& destinationPort,
                          bool& enabled) override;
    QString setHardwareParams(const QString& id, const QString& data) override;
    bool holdCard(int card) override;

public slots:
    void setVideoSDP(QString id, QString sdp) override;
    void setAudioSDP(QString id, QString sdp) override;
    void setAncSDP(QString id, QString sdp) override;
    void logMessage(HWInterface::MsgType type, QString msg, const char* file, int line) override;

private:
    static int key(int a, int b = 0, int c = 0, int d = 0) { return ((a * 64 + b) * 8 + c) * 4 + d; }
    void parkIfHeld(Hook hook);

    // Guards holding, heldHook and waitingCalls: the gate of holdHook.
    std::mutex gateLock;
    std::condition_variable gateChanged;
    bool holding = false;
    Hook heldHook = Hook::DeviceLabel;
    int waitingCalls = 0;

    // Guards every field below: hooks run on HTTP workers too.
    mutable QMutex lock;
    QString hostName = QStringLiteral("host1");
    QString hostAddress = QStringLiteral("192.168.10.20");
    int httpPort = 4003;
    int deviceCount = 1;
    QMap<int, QList<NetworkInterfaceInfo>> interfaces;
    QMap<int, QString> sfpAddress;
    QMap<int, QString> deviceLabel;
    QMap<int, QString> deviceDescription;
    QMap<int, QString> modelName;
    QMap<int, QString> serialNumber;
    QString grandmaster = QStringLiteral("00-11-22-ff-fe-33-44-55");
    int ptpDomain = 0;
    QMap<int, StreamParams> receiveParams;
    uint64_t timeNs = 1000000000ull;
    bool taiClock = false;
    QMap<int, QRX4VideoFormat> videoFormat;
    QMap<int, QPair<int, int>> audioFormat;
    QMap<int, uint16_t> payloadType;
    QMap<int, StreamParams> streamParams;
    QMap<int, bool> dualPath;
    QString fixedAddress;
    int fixedPort = 0;
    int fixedVersion = 0;
    QStringList searchDomains;
    QList<LoggedMessage> logged;
    QList<SdpCall> sdps;
    QList<QPair<QString, QString>> params;
    QMap<QString, QString> paramsRefusals;
    QSet<int> heldCards;
    QStringList statusTexts;
    QString registry;
};
