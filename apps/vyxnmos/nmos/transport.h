#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "nmos/jsoncache.h"

class HWInterface;
class QJsonArray;
class QJsonObject;

// An IS-05 text field: unset (rendered as null or "" depending on the member)
// or set, possibly to the empty text.
using OptText = std::optional<QString>;

// One leg (one RTP path) of IS-05 transport parameters. Plain value: copying
// copies all seven fields.
struct TransportLeg {
    OptText destination_ip;
    OptText source_port;
    OptText source_ip;
    OptText multicast_ip;
    OptText interface_ip;
    OptText destination_port;
    bool rtp_enabled = true;

    static TransportLeg forSender();
    static TransportLeg forReceiver();
    bool operator==(const TransportLeg& o) const;
};

// The staged or the active IS-05 parameters of one sender or receiver, with a
// cache of the card's own configuration of that stream. Written on the GUI
// thread only; readers on other threads go through the node's state lock.
class Transport : public QObject {
    Q_OBJECT
public:
    // Reads the card's stream configuration through `hw` (not owned).
    Transport(HWInterface* hw, const QString& resourceId, QObject* parent = nullptr);
    ~Transport() override;

    // Compact JSON, members in name order (receiver or sender form), rendered
    // afresh.
    QString toJson() const;
    // The same as UTF-8, rendered once per change and kept; readers on other
    // threads hold the node's state lock.
    QByteArray jsonBytes() const;

    QString getSenderId() const { return d.senderId.value_or(QString()); }
    QString getReceiverId() const { return d.receiverId.value_or(QString()); }
    bool getMasterEnable() const { return d.masterEnable; }
    uint64_t getActivationNs() const { return d.activationNs; }
    bool getIsSender() const { return isSender; }
    QString getResourceId() const { return resourceId; }
    void clearActivation();
    // Re-reads the card stream cache; true when anything changed.
    // readCard, then applyCard.
    bool refreshFromCard();
    // The halves of refreshFromCard, so the node's state lock is not held
    // while the card answers: readCard asks the card and keeps the answers
    // where no rendering looks (GUI thread, no lock); applyCard stores them
    // without a card call (under the lock). applyCard without a readCard
    // before it changes nothing and returns false. A receiver's cache is its
    // one leg as the card receives it (getReceiveParams).
    void readCard();
    bool applyCard();
    // The legs show the card stream cache: a sender's the destination and
    // source address and port and the enable of each leg, a receiver's as
    // takeCardReceive. For an activation the card did not take whole.
    void takeCardLegs();

    // Parses a PATCH body. False (and nothing changed) when the body is no
    // JSON object (or repeats a member name), breaks what the Connection
    // API's schemas allow (an unknown member, a wrong JSON type, an address
    // that is no IPv4 text, a port out of range, more legs than the
    // constraints list, ...) or holds a value that cannot be taken (a TAI
    // time past the card's clock, an SDP port out of range); patchError then
    // says why. `activationRequested` is true when the body has an
    // "activation" member.
    bool parsePatch(const QString& body, bool* activationRequested);
    bool parsePatchJson(const QJsonObject& obj, bool* activationRequested);
    // Whether parsePatch would take the body; changes nothing.
    bool checkPatch(const QString& body);
    // Why the last refused PATCH was refused, naming the member; "" after
    // one that was taken.
    QString patchError() const { return refusal; }
    // The legs the resource's constraints list: 1, or 2 for a dual-path one.
    int constraintLegs() const;
    bool isImmediate() const;
    bool isDue() const;
    // Called on the active transport with the staged one of the same resource.
    void activateFrom(Transport* staged);
    // Everything the transport holds, to be put back (restore) or taken later: an activation is
    // shown only once the card took it.
    struct State;
    State snapshot() const;
    void restore(const State& state);
    // Receiver, after the first activateFrom: its leg shows the destination,
    // port and enable the card receives now (read at construction), so
    // after a restart the active parameters are the card's. No-op for a
    // sender or when the card could not tell.
    void takeCardReceive();

    // SDP side.
    void setTransportFile(const QString& sdp);
    // Receiver: an unsubscribe the card took, as IS-05 shows it: no sender, master_enable false,
    // no transport file. The legs stay, as the card keeps its filter.
    void takeUnsubscribe();
    // Sender: its SDP, built on first use and cached. Receiver: the stored
    // transport file when its type is SDP, else "".
    QString getTransportFile();

    // SDP readers: narrow line-prefix scans, not a general SDP parser.
    static int findSdpLine(const QStringList& lines, int start, const QString& token, QString* remainder);
    static bool parseSdp(const QString& sdp, QString* sourceIp, QString* destinationIp, QString* port);
    static bool isDupGroup(const QString& sdp);
    static bool parseDupSdp(const QString& sdp, QStringList* sourceIps, QStringList* destinationIps,
                            QStringList* ports);
    static bool isIpv4Text(const QString& text);

    // Test access to the state the renderings do not show.
    const TransportLeg& leg(int i) const { return d.legs[i & 1]; }
    bool isDualPath() const { return d.dualPath; }
    QString cardDestinationIp(int i) const { return d.cardDestinationIp[i & 1]; }
    QString cardSourceIp(int i) const { return d.cardSourceIp[i & 1]; }
    QString cardDestinationPort(int i) const { return d.cardDestinationPort[i & 1]; }
    QString cardSourcePort(int i) const { return d.cardSourcePort[i & 1]; }
    bool hasSenderSdp() const { return d.senderSdp.has_value(); }
    OptText mode() const { return d.mode; }
    OptText requestedTime() const { return d.requestedTime; }
    OptText activationTime() const { return d.activationTime; }

public:
    // Everything a PATCH or an activation can change, kept together so either
    // can be rolled back as one value.
    struct State {
        OptText senderId;
        OptText receiverId;
        bool masterEnable = true;
        OptText mode;
        OptText requestedTime;
        OptText activationTime;
        uint64_t activationNs = 0;
        OptText transportFileData;
        OptText transportFileType;
        TransportLeg legs[2];
        bool dualPath = false;
        QString cardSourceIp[2];
        QString cardSourcePort[2];
        QString cardDestinationIp[2];
        QString cardDestinationPort[2];
        bool cardLegEnabled[2] = {false, false};
        int videoFormat = 0;
        int audioChannels = 0;
        OptText senderSdp;
    };

private:
    bool parseReceiverPatch(const QJsonObject& obj, bool* activationRequested);
    bool parseSenderPatch(const QJsonObject& obj, bool* activationRequested);
    bool parseCommonMembers(QJsonObject& rest, bool* activationRequested);
    bool parseReceiverLeg(TransportLeg& leg, const QJsonObject& obj);
    bool parseSenderLeg(TransportLeg& leg, const QJsonObject& obj);
    bool parseActivation(const QJsonObject& obj);
    // The resource's /constraints as served now: one object per leg.
    QJsonArray constraintsNow() const;
    // A receiver's transport_file: an SDP the card takes whole; "" when it passes.
    QString transportFileError(const QJsonObject& obj, const QJsonArray& constraints) const;
    // The values an SDP the check passed gives each leg: address, port and source filter.
    void readSdpLegs(const QString& sdp, TransportLeg* legs) const;
    bool takeSdp(const QString& sdp);
    bool refuse(const QString& why);
    void resolveReceiverLeg(TransportLeg& active, const TransportLeg& staged, int index);
    void resolveSenderLeg(TransportLeg& active, const TransportLeg& staged, int index);
    bool streamOf(int* card, int* stream, int* format) const;
    QString buildSenderSdp();
    QByteArray renderJson() const;

    // What readCard got from the card, for applyCard.
    struct CardAnswers {
        QString sourceIp[2];
        QString sourcePort[2];
        QString destinationIp[2];
        QString destinationPort[2];
        bool legEnabled[2] = {false, false};
        int audioChannels = 0;
        int videoFormat = 0;
        bool valid = false;
    };

    bool isSender = false;
    // A receiver: the card answered its receive parameters at construction.
    bool cardReceiveKnown = false;
    HWInterface* hw;
    QString resourceId;
    State d;
    // patchError's text.
    QString refusal;
    CardAnswers read;
    // toJson of `d`; every change to `d` drops it.
    JsonCache json;
};

// "s:ns" TAI text to nanoseconds. Only unsigned decimal seconds, a colon and
// unsigned decimal nanoseconds below 1e9 are taken; false for anything else
// or a value past 64 bits.
bool taiStringToNs(const QString& text, uint64_t* ns);
QString taiNsToString(uint64_t ns);
