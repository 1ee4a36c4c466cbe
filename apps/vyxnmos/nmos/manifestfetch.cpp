#include "nmos/manifestfetch.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

#include "applog/applog.h"
#include "httpd/httpdlimits.h"
#include "nmos/httppost.h"
#include "nmos/patchcheck.h"

QString ManifestFetch::urlRefusal(const QString& url)
{
    // The URL comes from a controller: never a local file or resource.
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return QStringLiteral("https is not fetched, only http");
    if (!u.isValid() || scheme != QLatin1String("http") || u.host().isEmpty())
        return QStringLiteral("not an http URL");
    return QString();
}

QString ManifestFetch::targetError(const QByteArray& body)
{
    const QString why = PatchCheck::bodyError(body);
    if (!why.isEmpty())
        return why;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return QStringLiteral("the body must be an object: a sender, or {}");
    const QJsonObject sender = doc.object();
    if (sender.isEmpty())
        return QString();
    const QJsonValue id = sender.value(QLatin1String("id"));
    // The text form only: braces or capitals are no IS-04 id.
    if (!id.isString() || id.toString().size() != 36 || QUuid(id.toString()).isNull() ||
        QUuid(id.toString()).toString(QUuid::WithoutBraces) != id.toString())
        return QStringLiteral("id: must be a UUID text");
    const QJsonValue href = sender.value(QLatin1String("manifest_href"));
    if (href.isUndefined())
        return QString();
    if (!href.isString())
        return QStringLiteral("manifest_href: must be a URL text");
    const QString refused = urlRefusal(href.toString());
    return refused.isEmpty() ? QString() : QStringLiteral("manifest_href: ") + refused;
}

ManifestFetch::~ManifestFetch()
{
    for (RegistryReply* reply : replies)
        disconnect(reply, nullptr, this, nullptr);
}

void ManifestFetch::fetch(QString receiverId, QString url, quint64 generation)
{
    cancel(receiverId);
    if (replies.size() >= HttpdLimits::kManifestFetchDescriptors) {
        const QString why = QStringLiteral("too many manifest fetches at once");
        tellFailure(receiverId, url, why);
        emit fetched(receiverId, url, generation, false, why);
        return;
    }
    APP_LOG(AppLog::Debug, QStringLiteral("Fetching Url=%1").arg(url));
    auto* reply = new RegistryReply("GET", QUrl(url, QUrl::StrictMode), false, QByteArray(), this, kMaxManifestBytes,
                                    true);
    reply->setProperty("receiver", receiverId);
    reply->setProperty("url", url);
    reply->setProperty("generation", generation);
    replies.insert(receiverId, reply);
    connect(reply, &RegistryReply::finished, this, &ManifestFetch::onFinished);
    reply->start();
    new ReplyTimeout(reply, kTimeoutMs);
}

void ManifestFetch::tellFailure(const QString& receiverId, const QString& url, const QString& why)
{
    // The host only: a manifest's path or query may carry what the controller keeps to itself.
    APP_LOG(AppLog::Info, QStringLiteral("Error: receiver %1: manifest from %2 not fetched: %3")
                              .arg(receiverId, QUrl(url).host(), why));
}

void ManifestFetch::cancel(QString receiverId)
{
    if (RegistryReply* reply = replies.take(receiverId))
        drop(reply);
}

void ManifestFetch::drop(RegistryReply* reply)
{
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void ManifestFetch::onFinished(RegistryReply* reply)
{
    const QString receiverId = reply->property("receiver").toString();
    if (replies.value(receiverId) != reply)
        return;
    replies.remove(receiverId);
    reply->deleteLater();
    const QString url = reply->property("url").toString();
    const int status = reply->status();
    // Only a 2xx is a manifest: an error page or a redirect never becomes a receiver's SDP.
    const bool ok = reply->answered() && status >= 200 && status <= 299;
    // Every byte, a NUL among them: the QByteArray form stops at the first NUL, and what the
    // receiver's checks saw would not be the manifest.
    const QByteArray& body = reply->body();
    const QString text = ok ? QString::fromLatin1(body.constData(), body.size())
                            : reply->answered() ? QStringLiteral("status %1").arg(status) : reply->failure();
    if (!ok)
        tellFailure(receiverId, url, text);
    emit fetched(receiverId, url, reply->property("generation").toULongLong(), ok, text);
}
