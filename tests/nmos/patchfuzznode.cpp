/*
 * Turns a byte string into an IS-05 PATCH against a node on a fake card and checks what the PATCH
 * left behind. feed() builds the body, carries out work still due, takes a snapshot of the staged
 * bytes of each sender and receiver, sends the PATCH and collects the ids it was accepted for. Ids
 * outside that set must have the same staged bytes as before and must not appear in the card's new
 * calls. The fake card has to be configured before the resources are created, and the id lists are
 * read after that.
 */
#include "tests/nmos/patchfuzznode.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "nmos/nmos.h"
#include "nmos/patchcheck.h"
#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/support/nodecalls.h"
#include "tests/nmos/webapitestenv.h"

namespace {

constexpr int kStreams = 4;
// The fake records every call; a long run forgets them now and then.
constexpr int kRunsBetweenClears = 512;

// A digit past the end of its list gives an empty string, since value() returns a default there,
// so "{s9}" with fewer than ten senders becomes an empty id rather than staying as text.
QByteArray withIds(QByteArray body, const QStringList& senders, const QStringList& receivers)
{
    for (int i = 0; i < 10; ++i) {
        body.replace(QByteArray("{s") + char('0' + i) + '}', senders.value(i).toUtf8());
        body.replace(QByteArray("{r") + char('0' + i) + '}', receivers.value(i).toUtf8());
    }
    return body;
}

}  // namespace

PatchFuzzNode::PatchFuzzNode() : env(std::make_unique<WebApiTestEnv>())
{
    FakeHW* fake = env->fake();
    fake->setDeviceCount(1);
    configureFakeCard(fake, 0, kStreams, true);
    // Stream 2 of each kind on one leg: a second leg there is past its constraints.
    for (int format = 1; format <= 3; ++format) {
        FakeHW::StreamParams p;
        p.destinationIp = QStringLiteral("239.%1.1.2").arg(format);
        p.destinationPort = QStringLiteral("5004");
        fake->setStreamParams(0, 2, format, 1, p);
    }
    fake->setDualPath(0, 2, true, false);
    fake->setDualPath(0, 2, false, false);
    nmos = std::make_unique<Nmos>(nullptr, env->hw(), nullptr);
    nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos->init(1);
    nmos->createResources(0, kStreams, kStreams, kStreams, kStreams, kStreams, kStreams);
    senders = nmos->getSenderIds();
    receivers = nmos->getReceiverIds();
}

// The node goes first, then the resources, which sit in a static list that would otherwise still
// hold them when the next node is built. The members are destroyed after this body, so env with
// its fake hardware outlives both.
PatchFuzzNode::~PatchFuzzNode()
{
    nmos.reset();
    Resource::deleteAll();
}

std::string PatchFuzzNode::feed(const uint8_t* data, size_t size)
{
    // The two header bytes are required; exactly two bytes are a valid input with an empty body.
    if (size < 2)
        return std::string();
    FakeHW* fake = env->fake();
    // Clearing must stay ahead of the reading of sentBefore below, or that index would point past
    // the shortened list and new calls would go unchecked.
    if (++runs % kRunsBetweenClears == 0) {
        QCoreApplication::processEvents();
        fake->clearCalls();
    }
    // Any byte value maps to a kind: 7 gives 2, a bulk PATCH of senders.
    const int kind = data[0] % 5;
    const int pick = data[1];
    QByteArray body = withIds(QByteArray(reinterpret_cast<const char*>(data + 2), int(size - 2)), senders, receivers);
    if (kind == 4) {
        // Invalid UTF-8 is replaced in the conversion and the JSON writer escapes the rest, so the
        // wrapped body is well-formed JSON whatever the input, and the random part gets as far as
        // the SDP text.
        QJsonObject params{{QStringLiteral("transport_file"),
                            QJsonObject{{QStringLiteral("data"), QString::fromUtf8(body)},
                                        {QStringLiteral("type"), QStringLiteral("application/sdp")}}}};
        // The same byte also picks the receiver: 0x81 asks for an activation and picks receiver
        // 129 modulo the number of receivers.
        if (pick & 0x80)
            params.insert(QStringLiteral("activation"),
                          QJsonObject{{QStringLiteral("mode"), QStringLiteral("activate_immediate")}});
        body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    }
    // What the handler does first: a body refused here reaches no node.
    if (!PatchCheck::bodyError(body).isEmpty())
        return std::string();
    const QString text = QString::fromUtf8(body);

    // A scheduled activation an earlier input left due is carried out now, not on a work tick
    // while this one's PATCH waits (the card's clock stands still: nothing else comes due).
    nmos->doAnyWork();
    nodecalls::settle(*nmos);
    // Taken only after the due work has settled; otherwise an activation from an earlier input
    // would look like a change made by this PATCH.
    QHash<QString, QByteArray> before;
    for (const QString& id : senders + receivers)
        before.insert(id, nmos->stagedTransportBytes(id));
    // Calls from this index on belong to this PATCH.
    const int sentBefore = fake->hardwareParams().size();

    // Ids whose PATCH was taken; every other one must be as before.
    QSet<QString> taken;
    // Only selects the wording of the card message at the end; the checks themselves go by the
    // taken set.
    bool refused = false;
    if (kind <= 1 || kind == 4) {
        // Both lists must be non-empty here, as the modulo divides by their size.
        const QString id = kind == 0 ? senders.value(pick % senders.size()) : receivers.value(pick % receivers.size());
        QString reply;
        const int code = nodecalls::patch(*nmos, id, text, &reply);
        if (code >= 400) {
            refused = true;
            const QJsonObject error = QJsonDocument::fromJson(reply.toUtf8()).object();
            // A refusal must be a 400 in the status and in the body, with a debug text. A reply
            // that is not JSON parses to an empty object, whose code reads as 0, and so is
            // reported too.
            if (code != 400 || error.value(QLatin1String("code")).toInt() != 400 ||
                error.value(QLatin1String("debug")).toString().isEmpty())
                return "refused without a 400 naming why: " + std::to_string(code) + " " + reply.toStdString();
        } else if (text.contains(QLatin1String("a=group:MULTI-2SI"))) {
            // The body went to several receivers: the test cannot tell which.
            return std::string();
        } else {
            taken.insert(id);
        }
    } else {
        const QString resp = nodecalls::bulk(*nmos, kind == 2, text);
        // An empty response means the whole bulk body was refused. It parses to an empty array,
        // the loop below does nothing, and each id must then be unchanged.
        refused = resp.isEmpty();
        for (const QJsonValue& v : QJsonDocument::fromJson(resp.toUtf8()).array()) {
            const QJsonObject result = v.toObject();
            // An id listed twice counts as taken if one of its elements got 200, even when the
            // other was refused. Codes other than 200 and 400 are not errors here, but their ids
            // stay outside the set.
            if (result.value(QLatin1String("code")).toInt() == 200)
                taken.insert(result.value(QLatin1String("id")).toString());
            else if (result.value(QLatin1String("code")).toInt() == 400 &&
                     result.value(QLatin1String("debug")).toString().isEmpty())
                return "bulk element refused without naming why: " + resp.toStdString();
        }
    }
    // Goes over all senders and receivers, not just the one addressed, so a PATCH that leaks into
    // a neighbour is found as well.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!taken.contains(it.key()) && nmos->stagedTransportBytes(it.key()) != it.value())
            return "refused PATCH changed the staged GET of " + it.key().toStdString() + ": " +
                   it.value().toStdString() + " -> " + nmos->stagedTransportBytes(it.key()).toStdString();
    }
    // The first of each pair is the id the call was made for.
    const auto sent = fake->hardwareParams();
    for (int i = sentBefore; i < sent.size(); ++i) {
        if (!taken.contains(sent[i].first))
            return (refused ? "refused PATCH reached the card: " : "card got an id not taken: ") +
                   sent[i].first.toStdString();
    }
    return std::string();
}
