#pragma once

#include <QString>

class QByteArray;
class QJsonArray;
class QJsonObject;

// Checks of an IS-05 PATCH made before anything is staged: what the
// Connection API's schemas allow and what the card can hold. Each returns ""
// when the input passes, otherwise why not, starting with the member it is
// about ("transport_params[1].destination_port: ...").
class PatchCheck {
public:
    // The raw body: valid UTF-8 holding one JSON value with nothing after
    // it, in which no object repeats a member name. Run before Qt's JSON
    // reader sees the body: that reader leaks on a repeated member whose value
    // is an object or an array.
    static QString bodyError(const QByteArray& body);
    // A staged body: bodyError, and every number outside ext_ members written
    // as a whole number (no fraction, no exponent).
    static QString stagedBodyError(const QByteArray& body);
    // A bulk body: stagedBodyError, and an array of at most `maxEntries` entries,
    // as a bulk request addresses each of the node's `kindPlural` at most
    // once and each entry may cost a card write. A body that is no array
    // passes here.
    static QString bulkBodyError(const QByteArray& body, int maxEntries, const QString& kindPlural);

    // The staged parameters of a sender or receiver: the Connection API's
    // staged schema merged with `constraints`, the resource's /constraints as
    // the node serves them now (one object per leg; each member's `enum`,
    // `minimum`, `maximum` and `pattern`).
    static QString stageError(const QJsonObject& params, bool isSender, const QJsonArray& constraints);
    // One leg's values (the schema already met) against its constraint
    // object; `path` leads the reason ("transport_file.data: transport_params[0]").
    static QString legConstraintsError(const QString& path, const QJsonObject& leg, const QJsonObject& constraints);

    // A receiver's SDP transport file as text: "v=0" first, then only
    // "<letter>=<value>" lines (blank ones and CR line ends allowed), so that
    // what reaches the receiver is an SDP and not just any text.
    static QString sdpTextError(const QString& sdp);
    // The ports and addresses a receiver's SDP transport file gives. `line` is
    // where the value came from, for the reason text.
    static QString sdpPortError(const QString& port, const QString& line);
    static QString sdpAddressError(const QString& address, const QString& line);

    // The Connection API's error body of a refused PATCH:
    // {"code":400,"debug":<why>,"error":"bad parameters"}.
    static QByteArray refusalBody(const QString& why);
    // The IS-05 error body of an activation the card did not take (500): `why` names what it
    // refused.
    static QByteArray cardRefusalBody(const QString& why);
    // The 503 error body of a request the node can no longer carry out.
    static QByteArray unavailableBody(const QString& why);

    // Four dotted decimal parts of 0-255, without leading zeros.
    static bool isIpv4Address(const QString& text);
    // An IPv4 address a stream can be sent to and joined over the card's links:
    // none of "this network" (0/8), loopback (127/8), the local network control
    // block (224.0.0/24, which switches flood to every port) or the reserved
    // 240/4 with the broadcast address.
    static bool isJoinableAddress(const QString& text);
};
