/*
 * Adds to the shared Connectable JSON the flow a sender carries and the link to its SDP. The link
 * is kept as text built from host address, port and id, and is rebuilt when an update brings
 * another address or port.
 */
#include "nmos/sender.h"

#include "nmos/flow.h"
#include "nmos/sdprequesthandler.h"

namespace {

const Connectable::Role kSenderRole = {
    ResourceType::Sender, true, 2, "-Tx", "receiver_id", "source_ip",
    {"destination_ip", "rtp_enabled", nullptr}, {"source_port", "destination_port"},
};

}  // namespace

Sender::Sender(const QString& senderDescription, const QString& senderId, ResourceFormat senderFormat,
               const QString& parentDeviceId, const QString& streamFlowId, int senderIndex, int senderChannel,
               HWInterface* hwInterface)
    : Connectable(kSenderRole, senderFormat, senderId, senderDescription, parentDeviceId, senderIndex, senderChannel,
                  hwInterface),
      flowId(streamFlowId),
      hostAddress(hwInterface->getHostAddress()),
      httpPort(hwInterface->getHttpPort())
{
    // Needs id, hostAddress and httpPort, which the initializers have set by now.
    buildManifestHref();
}

void Sender::buildManifestHref()
{
    // Uses the prefix that SdpRequestHandler matches, so that link and handler agree on the path.
    manifestHref = QStringLiteral("http://") + hostAddress + QString::asprintf(":%d", httpPort) +
                   QLatin1String(SdpRequestHandler::kPrefix) + QLatin1Char('/') + id;
}

QJsonObject Sender::toJson(int)
{
    QJsonObject o = connectableJson();
    o.insert(QStringLiteral("flow_id"), flowId);
    o.insert(QStringLiteral("manifest_href"), manifestHref);
    return o;
}

void Sender::readAnswers()
{
    Connectable::readAnswers();
    // Kept apart from hostAddress and httpPort, which stay unchanged until applyOwnAnswers
    // compares them.
    readHostAddress = hw->getHostAddress();
    readHttpPort = hw->getHttpPort();
}

bool Sender::applyOwnAnswers()
{
    // The Flow is updated first (list order), so its result is this round's.
    const Flow* flow = dynamic_cast<const Flow*>(Resource::findById(flowId));
    // A changed flow counts as a change of its sender; an id that finds no Flow counts as none.
    bool changed = flow && flow->isChanged();
    // Evaluated apart: both must be stored before the link is built.
    const bool addressChanged = storeIfChanged(hostAddress, readHostAddress);
    const bool portChanged = storeIfChanged(httpPort, readHttpPort);
    if (addressChanged || portChanged) {
        buildManifestHref();
        changed = true;
    }
    return changed;
}
