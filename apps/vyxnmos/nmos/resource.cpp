/*
 * Holds the process-wide list of resources, their lookup, and the JSON texts kept for them. A
 * constructor puts the resource in the list or in the thread's open Batch, whose commit moves its
 * resources over. An update first reads the hardware, then drops the kept texts and applies the
 * answers. Texts are kept on two levels, per resource and per kind, so a change to one resource
 * drops both its own text and its kind's list.
 */
#include "nmos/resource.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "nmos/hwinterface.h"

namespace {
// Guarded by the node's state lock (see the class comment), not by a lock of
// its own: a list read and the JSON of its entries must be one consistent view.
QList<Resource*>& resourceList()
{
    static QList<Resource*> list;
    return list;
}

// This thread's open Batch, if any: only its own thread ever sees it.
thread_local QList<Resource*>* tlsPending = nullptr;

// Each kind's list text for API versions 12 and 13, made from the kept
// member texts; guarded like the list, dropped with any member's text.
const int kKinds = 6;
JsonCache& listCache(ResourceType kind, int apiVersion)
{
    static JsonCache lists[kKinds][2];
    // The enum value is the row and the API version picks the column, 12 giving 0 and 13 giving 1.
    // Callers must rule out other versions first, since nothing is checked here.
    return lists[int(kind)][apiVersion - 12];
}

// The listed resources that `keep` takes, in list order.
template <typename Keep>
QList<Resource*> listWhere(Keep keep)
{
    QList<Resource*> out;
    for (Resource* r : resourceList()) {
        if (keep(*r))
            out.append(r);
    }
    return out;
}

void dropLists()
{
    for (int kind = 0; kind < kKinds; ++kind) {
        listCache(ResourceType(kind), 12).drop();
        listCache(ResourceType(kind), 13).drop();
    }
}
}  // namespace

QString compactJson(const QJsonObject& obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

QString compactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The version is the hardware's time at construction, so hwInterface must not be null.
Resource::Resource(ResourceType resourceType, ResourceFormat resourceFormat, const QString& resourceId,
                   const QString& resourceDescription, int resourceIndex, int resourceChannel, HWInterface* hwInterface)
    : type(resourceType),
      format(resourceFormat),
      id(resourceId),
      version(hwInterface->getTimeStamp()),
      description(resourceDescription),
      index(resourceIndex),
      channel(resourceChannel),
      hw(hwInterface)
{
    if (tlsPending)
        tlsPending->append(this);
    else
        resourceList().append(this);
}

Resource::~Resource() = default;

// The batch already open on this thread is remembered, so batches can nest; each must end before
// the one around it.
Resource::Batch::Batch() : outer(tlsPending)
{
    tlsPending = &pending;
}

Resource::Batch::~Batch()
{
    // Restored before the deletion, so that a findById from a destructor does not search resources
    // being destroyed. After a commit pending is empty and nothing is deleted.
    tlsPending = outer;
    qDeleteAll(pending);
}

void Resource::Batch::commit()
{
    resourceList().append(pending);
    // The list owns the resources now; left in pending, they would be deleted with the batch.
    pending.clear();
    // Texts of resources already listed may show the new ones, so all of them go, not only the
    // lists.
    dropAllJson();
}

bool Resource::update()
{
    readHardware();
    return applyHardware();
}

void Resource::readHardware()
{
    readTime = hw->getTimeStamp();
    readAnswers();
}

bool Resource::applyHardware()
{
    // Dropped whatever the kind reports: a stored answer that its JSON shows
    // must never be served from an older rendering.
    dropJson();
    return applyAnswers();
}

void Resource::renewVersionAtReadTime()
{
    posted = false;
    // readTime is empty until the first readHardware; only then is the hardware asked here.
    version = readTime.isEmpty() ? hw->getTimeStamp() : readTime;
    dropJson();
}

QString Resource::constraintsJson()
{
    return QString();
}

void Resource::setPosted(bool isPosted)
{
    posted = isPosted;
    // Marking as posted changes neither version nor text. Marking as not posted does both, so the
    // next rendering carries the new version.
    if (!isPosted) {
        version = hw->getTimeStamp();
        dropJson();
    }
}

QJsonObject Resource::baseJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("version"), version);
    o.insert(QStringLiteral("label"), label);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("tags"), QJsonObject());
    return o;
}

QString Resource::toJsonText(int apiVersion)
{
    return compactJson(toJson(apiVersion));
}

const JsonCache* Resource::cacheFor(int apiVersion) const
{
    // Null tells the callers to render afresh: for kinds that show live values, and for versions
    // that have no slot in the array.
    if (rendersLive() || (apiVersion != 12 && apiVersion != 13))
        return nullptr;
    return &json[apiVersion - 12];
}

QByteArray Resource::renderJson(int apiVersion)
{
    return QJsonDocument(toJson(apiVersion)).toJson(QJsonDocument::Compact);
}

QByteArray Resource::jsonBytes(int apiVersion)
{
    const JsonCache* cache = cacheFor(apiVersion);
    return cache ? cache->get([this, apiVersion] { return renderJson(apiVersion); }) : renderJson(apiVersion);
}

void Resource::appendJson(QByteArray& out, int apiVersion)
{
    if (const JsonCache* cache = cacheFor(apiVersion))
        out += cache->get([this, apiVersion] { return renderJson(apiVersion); });
    else
        out += renderJson(apiVersion);
}

void Resource::dropJson()
{
    for (JsonCache& cache : json)
        cache.drop();
    // The list text contains this resource's text, so it is out of date as well.
    listCache(type, 12).drop();
    listCache(type, 13).drop();
}

void Resource::dropAllJson()
{
    for (Resource* r : resourceList())
        r->dropJson();
    // The loop reaches only the lists of kinds that have a member; this also drops the kept "[]"
    // of a kind with none.
    dropLists();
}

QByteArray Resource::listJson(ResourceType kind, int apiVersion)
{
    auto build = [kind, apiVersion] {
        QByteArray out;
        out += '[';
        for (Resource* r : resourceList()) {
            if (r->type != kind)
                continue;
            // A size above 1 means a member already follows the opening bracket, so the first gets
            // no comma before it.
            if (out.size() > 1)
                out += ',';
            r->appendJson(out, apiVersion);
        }
        out += ']';
        return out;
    };
    // The Node's text is never kept, so neither is a list of it.
    if (kind == ResourceType::Node || (apiVersion != 12 && apiVersion != 13))
        return build();
    return listCache(kind, apiVersion).get(build);
}

QString Resource::registrationBodyFor(ResourceType kind, int apiVersion)
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), kindWord(kind));
    // Nested as an object and not taken from the kept text; compactJson then writes the whole body
    // with sorted keys, "data" before "type".
    o.insert(QStringLiteral("data"), toJson(apiVersion));
    return compactJson(o);
}

const QList<Resource*>& Resource::all()
{
    return resourceList();
}

Resource* Resource::findById(const QString& resourceId)
{
    for (Resource* r : resourceList()) {
        if (r->id == resourceId)
            return r;
    }
    // Listed resources win; after them only this thread's innermost batch is searched, not the
    // batches around it.
    if (tlsPending) {
        for (Resource* r : *tlsPending) {
            if (r->id == resourceId)
                return r;
        }
    }
    return nullptr;
}

QList<Resource*> Resource::listByKind(ResourceType kind)
{
    return listWhere([kind](const Resource& r) { return r.getType() == kind; });
}

QStringList Resource::idsByKind(ResourceType kind)
{
    QStringList out;
    for (Resource* r : listByKind(kind))
        out.append(r->id);
    return out;
}

QList<Resource*> Resource::listByChannel(int resourceChannel)
{
    return listWhere([resourceChannel](const Resource& r) { return r.getChannel() == resourceChannel; });
}

int Resource::channelOf(const QString& resourceId)
{
    Resource* r = findById(resourceId);
    return r ? r->channel : -1;
}

void Resource::markAllUnposted()
{
    // clearPosted and not setPosted(false): the resources are due again, but their versions and
    // kept texts stay as they are.
    for (Resource* r : resourceList())
        r->clearPosted();
}

void Resource::deleteAll()
{
    // Empty the list first: a destructor that looks a resource up must not
    // find one that is half destroyed.
    const QList<Resource*> doomed = resourceList();
    resourceList().clear();
    // The kept lists would otherwise still show the resources deleted next.
    dropLists();
    qDeleteAll(doomed);
}

QString Resource::kindWord(ResourceType kind)
{
    switch (kind) {
    case ResourceType::Node:
        return QStringLiteral("node");
    case ResourceType::Device:
        return QStringLiteral("device");
    case ResourceType::Sender:
        return QStringLiteral("sender");
    case ResourceType::Receiver:
        return QStringLiteral("receiver");
    case ResourceType::Source:
        return QStringLiteral("source");
    case ResourceType::Flow:
        return QStringLiteral("flow");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new kind lacks a word.
    return QString();
}

QString Resource::labelWord(ResourceFormat resourceFormat)
{
    switch (resourceFormat) {
    case ResourceFormat::Video:
        return QStringLiteral("Video");
    case ResourceFormat::Audio:
        return QStringLiteral("Audio");
    default:
        return QStringLiteral("AncData");
    }
}

QString Resource::formatUrn(ResourceFormat resourceFormat)
{
    switch (resourceFormat) {
    case ResourceFormat::Video:
        return QStringLiteral("urn:x-nmos:format:video");
    case ResourceFormat::Audio:
        return QStringLiteral("urn:x-nmos:format:audio");
    default:
        return QStringLiteral("urn:x-nmos:format:data");
    }
}
