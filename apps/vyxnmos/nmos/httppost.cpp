#include "nmos/httppost.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimerEvent>
#include <QUrl>

#include "applog/applog.h"
#include "nmos/resource.h"

namespace {
const char kBeatId[] = "beat";

// Process-wide client state; GUI thread only.
HttpPost* gInstance = nullptr;
QNetworkAccessManager* gManager = nullptr;
QString gRegistryHost;
int gRegistryPort = 0;
QString gLastRequestId;
bool gRequestBusy = false;

QString basePath(int version)
{
    return QStringLiteral("/x-nmos/registration/v1.") + (version < 13 ? QLatin1Char('2') : QLatin1Char('3'));
}

QUrl registryUrl(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(gRegistryHost, QUrl::DecodedMode);
    url.setPort(gRegistryPort);
    url.setPath(path);
    return url;
}
}  // namespace

HttpPost* HttpPost::instance()
{
    if (!gInstance) {
        gInstance = new HttpPost();
        // A request still connecting when the process ends would otherwise run
        // in the network thread against Qt's destroyed statics.
        gInstance->setParent(QCoreApplication::instance());
    }
    return gInstance;
}

HttpPost::~HttpPost()
{
    gInstance = nullptr;
    gManager = nullptr;  // a child: destroyed with this object
    gRequestBusy = false;
}

void HttpPost::setRegistry(const QString& host, int port)
{
    gRegistryHost = host;
    gRegistryPort = port;
}

bool HttpPost::isBusy() const
{
    return gRequestBusy;
}

bool HttpPost::begin(const QString& requestId)
{
    if (gRequestBusy)
        return false;
    gRequestBusy = true;
    gLastRequestId = requestId;
    return true;
}

QNetworkAccessManager* HttpPost::usableManager(QNetworkAccessManager*& manager, QObject* owner,
                                               const std::function<void(QNetworkAccessManager*)>& made)
{
    auto create = [&] {
        manager = new QNetworkAccessManager(owner);
        made(manager);
    };
    if (!manager)
        create();
    // Only the bearer layer answers this; 5.15 offers nothing in its place.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const bool accessible = manager->networkAccessible() != QNetworkAccessManager::NotAccessible;
    QT_WARNING_POP
    if (!accessible) {
        APP_LOG(AppLog::Debug, QStringLiteral("network not accessible"));
        QObject::disconnect(manager, nullptr, owner, nullptr);
        delete manager;
        create();
    }
    return manager;
}

QNetworkAccessManager* HttpPost::manager()
{
    // Nothing is in flight here: the client is idle before every send.
    return usableManager(gManager, this, [this](QNetworkAccessManager* made) {
        connect(made, &QNetworkAccessManager::finished, this, &HttpPost::onFinished);
    });
}

void HttpPost::postResource(Resource* resource, const QString& body, int version)
{
    if (!begin(resource->getId()))
        return;
    const QUrl url = registryUrl(basePath(version) + QStringLiteral("/resource"));
    if (resource->getType() == ResourceType::Node)
        APP_LOG(AppLog::Debug, QStringLiteral("posting node - %1").arg(resource->getId()));
    APP_LOG(AppLog::Debug, QStringLiteral("url: %1 %2").arg(url.toString(), describe(resource)));
    const QByteArray bytes = body.toUtf8();
    APP_LOG(AppLog::Debug, QStringLiteral("info: %1")
                               .arg(QString::fromUtf8(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented))));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager()->post(request, bytes);
    new ReplyTimeout(reply, kRegistrationTimeoutMs);
    APP_LOG(AppLog::Debug, QStringLiteral("did post"));
}

void HttpPost::postHeartbeat(Resource* node, int version)
{
    if (!begin(QString::fromLatin1(kBeatId)))
        return;
    const QUrl url = registryUrl(basePath(version) + QStringLiteral("/health/nodes/") + node->getId());
    APP_LOG(AppLog::Verbose, QStringLiteral("url: %1").arg(url.toString()));
    QNetworkReply* reply = manager()->post(QNetworkRequest(url), QByteArray());
    new ReplyTimeout(reply, kShortTimeoutMs);
    APP_LOG(AppLog::Verbose, QStringLiteral("did post heartbeat"));
}

void HttpPost::deleteResource(const QString& pluralType, const QString& id, int version)
{
    if (!begin(id))
        return;
    const QUrl url = registryUrl(basePath(version) + QStringLiteral("/resource/") + pluralType + QLatin1Char('/') + id);
    APP_LOG(AppLog::Debug, QStringLiteral("url: %1").arg(url.toString()));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager()->deleteResource(request);
    new ReplyTimeout(reply, kShortTimeoutMs);
    APP_LOG(AppLog::Debug, QStringLiteral("did delete"));
}

void HttpPost::onFinished(QNetworkReply* reply)
{
    gRequestBusy = false;
    // Taken before the signals: a slot may start the next request.
    const QString id = gLastRequestId;
    const bool beat = id == QLatin1String(kBeatId);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!beat)
        APP_LOG(AppLog::Debug, QStringLiteral("post finished"));
    if (reply->error() != QNetworkReply::NoError) {
        APP_LOG(AppLog::Debug, QStringLiteral("there was an error"));
        APP_LOG(AppLog::Debug, QStringLiteral("error: %1").arg(int(reply->error())));
        emit postFailed(id, status);
    } else {
        if (!beat)
            APP_LOG(AppLog::Debug, QStringLiteral("post result: %1").arg(QString::fromUtf8(reply->readAll())));
        emit postSucceeded(id, status);
    }
    reply->deleteLater();
}

QString HttpPost::describe(const Resource* resource)
{
    const QString format = resource->getFormat() == ResourceFormat::None ? QStringLiteral("None")
                                                                         : Resource::labelWord(resource->getFormat());
    return QStringLiteral("%1 %2 %3").arg(Resource::kindWord(resource->getType()), format).arg(resource->getIndex());
}

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int timeoutMs) : QObject(reply)
{
    if (!reply->isRunning())
        return;
    // A coarse timer may fire 5 % early: the registry gets its full time.
    timer.start(timeoutMs, Qt::PreciseTimer, this);
    connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
}

void ReplyTimeout::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != timer.timerId())
        return;
    auto* reply = static_cast<QNetworkReply*>(parent());
    if (reply->isRunning()) {
        APP_LOG(AppLog::Debug, QStringLiteral("reply aborting, timed out"));
        reply->abort();
    }
    timer.stop();
}
