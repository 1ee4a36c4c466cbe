/*
 * Sends resource registrations and deletions to a registry as hand-built HTTP/1.1 requests over a
 * TCP socket, one at a time. A call claims the busy flag, builds the URL and starts a
 * RegistryReply, with a ReplyTimeout as its child. The reply resolves the host where needed,
 * connects, writes the request and parses the answer as bytes arrive. However it ends, it goes
 * through finish(), which emits finished once; onFinished then frees the flag, keeps any failure
 * details and emits the result. Flag and details are file-level variables, not members.
 */
#include "nmos/httppost.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimerEvent>
#include <QUrl>

#include "applog/applog.h"
#include "nmos/resource.h"

#include <atomic>

namespace {

// Process-wide client state; GUI thread only.
HttpPost* gInstance = nullptr;
QString gRegistryHost;
int gRegistryPort = 0;
// Set by begin() and given back with the result signal, because the reply does not carry the
// resource's id.
QString gLastRequestId;
bool gRequestBusy = false;
// Reason and body are written only when a request fails; a later success leaves the old values
// standing.
QString gFailureReason;
QByteArray gFailureBody;
// What a log line shows of the registry's error or debug text.
const int kLoggedRefusalChars = 300;
// Name lookups of every thread's exchanges that have not ended.
std::atomic<int> gLookups{0};

QString basePath(int version)
{
    // Every version below 13 gives the 1.2 path, so 10 does too: "/x-nmos/registration/v1.2".
    return QStringLiteral("/x-nmos/registration/v1.") + (version < 13 ? QLatin1Char('2') : QLatin1Char('3'));
}

QUrl registryUrl(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host is taken literally: a percent sign in it is not read as an escape.
    url.setHost(gRegistryHost, QUrl::DecodedMode);
    url.setPort(gRegistryPort);
    url.setPath(path);
    return url;
}

// Digits only, at most 18 of them; -1 for anything else.
qint64 decimal(const QByteArray& text)
{
    // Eighteen nines still fit a qint64, whose largest value has 19 digits, so the sum below
    // cannot overflow. A sign or a space is refused like any other non-digit.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}
}  // namespace

HttpPost* HttpPost::instance()
{
    if (!gInstance) {
        gInstance = new HttpPost();
        // Ends with the application: a request still in flight then goes
        // with it, before Qt's statics do.
        gInstance->setParent(QCoreApplication::instance());
    }
    return gInstance;
}

HttpPost::~HttpPost()
{
    gInstance = nullptr;
    // A request in flight dies as a child of this object without emitting finished, so onFinished
    // would never clear the flag and a new instance would refuse every request.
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

// Must succeed before anything else is done for a request: it overwrites the id that the running
// request's result will be reported under.
bool HttpPost::begin(const QString& requestId)
{
    if (gRequestBusy)
        return false;
    gRequestBusy = true;
    gLastRequestId = requestId;
    return true;
}

void HttpPost::send(const char* method, const QUrl& url, bool json, const QByteArray& body, int timeoutMs,
                    AppLog::Kind didKind, const QString& didText)
{
    auto* reply = new RegistryReply(method, url, json, body, this);
    // Connected before start(), so that an exchange failing at once is still reported and the busy
    // flag is released.
    connect(reply, &RegistryReply::finished, this, &HttpPost::onFinished);
    reply->start();
    APP_LOG(didKind, didText);
    // If start() already ended the exchange, the reply still exists here, since onFinished only
    // schedules its deletion; the time-out then sees it is not running and sets no timer.
    new ReplyTimeout(reply, timeoutMs);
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
    // The JSON is parsed only to indent it for the log; what goes out is `bytes`, unchanged.
    APP_LOG(AppLog::Debug, QStringLiteral("info: %1")
                               .arg(QString::fromUtf8(QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Indented))));
    send("POST", url, true, bytes, kRegistrationTimeoutMs, AppLog::Debug, QStringLiteral("did post"));
}

void HttpPost::deleteResource(const QString& pluralType, const QString& id, int version)
{
    if (!begin(id))
        return;
    // With version 13 and type "senders" the path is "/x-nmos/registration/v1.3/resource/senders/"
    // followed by the id.
    const QUrl url = registryUrl(basePath(version) + QStringLiteral("/resource/") + pluralType + QLatin1Char('/') + id);
    APP_LOG(AppLog::Debug, QStringLiteral("url: %1").arg(url.toString()));
    send("DELETE", url, true, QByteArray(), kShortTimeoutMs, AppLog::Debug, QStringLiteral("did delete"));
}

void HttpPost::onFinished(RegistryReply* reply)
{
    // Cleared before any signal is emitted, because a slot that starts the next request from there
    // would otherwise be turned away by begin().
    gRequestBusy = false;
    // Taken before the signals: a slot may start the next request.
    const QString id = gLastRequestId;
    const int status = reply->status();
    APP_LOG(AppLog::Debug, QStringLiteral("post finished"));
    // Only a 2xx registered anything: a redirect is not followed.
    if (!reply->answered() || status < 200 || status > 299) {
        // An exchange cut off after its status line counts as not answered: the reason is then the
        // reply's own text and the body stays empty, yet the signal still carries the status,
        // which may even be 200.
        gFailureReason = reply->answered() ? QStringLiteral("status %1").arg(status) : reply->failure();
        gFailureBody = reply->answered() ? reply->body() : QByteArray();
        APP_LOG(AppLog::Debug, QStringLiteral("there was an error"));
        APP_LOG(AppLog::Debug, QStringLiteral("error: %1").arg(gFailureReason));
        emit postFailed(id, status);
    } else {
        const QByteArray& answer = reply->body();
        const int more = answer.size() - kLoggedAnswerBytes;
        // Both strings go in with a single arg() call, so a "%2" inside the registry's answer is
        // not mistaken for a placeholder. An answer of 5000 bytes shows 4096 and "904 bytes more".
        APP_LOG(AppLog::Debug, QStringLiteral("post result: %1%2")
                                   .arg(QString::fromUtf8(answer.left(kLoggedAnswerBytes)),
                                        more > 0 ? QStringLiteral(" ... (%1 bytes more)").arg(more) : QString()));
        emit postSucceeded(id, status);
    }
    // Deferred because the reply is still inside its own finish(), and perhaps readAnswer(),
    // further up the stack.
    reply->deleteLater();
}

const QString& HttpPost::failureReason() const
{
    return gFailureReason;
}

const QByteArray& HttpPost::failureBody() const
{
    return gFailureBody;
}

QString HttpPost::refusalText(int status, const QByteArray& body)
{
    QString text = QStringLiteral("status %1").arg(status);
    // A body that is not a JSON object gives an empty object here, so only the status text is
    // returned.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // The registry's words, bounded: a long debug text must not flood the log.
    const auto add = [&](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return;
        // A value that is not a string is wrapped in an array, as a JSON document holds only
        // arrays or objects, and the brackets are cut off again: 42 becomes "[42]" and then "42".
        QString words = v.isString() ? v.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        words.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (words.size() > kLoggedRefusalChars)
            words = words.left(kLoggedRefusalChars) + QStringLiteral("...");
        text += QStringLiteral(", %1: %2").arg(QLatin1String(key), words);
    };
    add("error");
    add("debug");
    return text;
}

QString HttpPost::describe(const Resource* resource)
{
    const QString format = resource->getFormat() == ResourceFormat::None ? QStringLiteral("None")
                                                                         : Resource::labelWord(resource->getFormat());
    return QStringLiteral("%1 %2 %3").arg(Resource::kindWord(resource->getType()), format).arg(resource->getIndex());
}

RegistryReply::RegistryReply(const char* method, const QUrl& url, bool json, const QByteArray& body, QObject* parent,
                             qint64 maxBytes, bool identityOnly)
    : QObject(parent), target(url), cap(maxBytes), identity(identityOnly)
{
    const QString host = url.host(QUrl::FullyEncoded);
    // An IPv6 address needs brackets to keep its colons apart from the port's: host "::1" with
    // port 8080 gives "[::1]:8080".
    const QString authority = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
                              QLatin1Char(':') + QString::number(url.port(80));
    request = QByteArray(method) + ' ' + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\nHost: " +
              authority.toUtf8() + "\r\n";
    if (json)
        request += "Content-Type: application/json\r\n";
    if (identity)
        request += "Accept-Encoding: identity\r\n";
    // A POST states its length even when the body is empty, so the server knows where the request
    // ends. Deletions are sent without a body and leave the line out.
    if (qstrcmp(method, "DELETE") != 0)
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // One exchange per connection: the answer's end is never in doubt.
    request += "Connection: close\r\n\r\n" + body;
}

RegistryReply::~RegistryReply()
{
    dropLookup();
}

void RegistryReply::start()
{
    running = true;
    socket = new QTcpSocket(this);
    // The socket holds no more than one answer's worth; the rest waits in the network.
    socket->setReadBufferSize(cap);
    connect(socket, &QTcpSocket::connected, this, [this] { socket->write(request); });
    connect(socket, &QTcpSocket::readyRead, this, &RegistryReply::readAnswer);
    // One close can reach readAnswer() through both this signal and the error handler; the later
    // call finds `running` false and returns.
    connect(socket, &QTcpSocket::disconnected, this, &RegistryReply::readAnswer);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            readAnswer();  // the close may end a body without a length
        else
            fail(socket->errorString());
    });
    const quint16 port = quint16(target.port(80));
    // An address written as digits parses here and connects directly, which spares a lookup that
    // could outlast the exchange.
    const QHostAddress literal(target.host());
    if (!literal.isNull())
        socket->connectToHost(literal, port);
    else
        lookUp(target.host(), port);
}

// Qt looks names up on threads of its own, and the application's end waits for them however
// long a DNS server takes to answer: each lookup is counted until its answer comes, so that the
// program's end knows whether to wait. Its context outlives the exchange, so the answer comes
// even when the exchange ended meanwhile; only one still queued is taken back then (its count
// stays: one already running cannot be told from it).
void RegistryReply::lookUp(const QString& name, quint16 port)
{
    ++gLookups;
    auto* watch = new QObject();
    // The exchange may be deleted before the answer comes; the guarded pointer is then null, while
    // the count is still taken down.
    QPointer<RegistryReply> self(this);
    lookupId = QHostInfo::lookupHost(name, watch, [watch, self, port](const QHostInfo& info) {
        --gLookups;
        watch->deleteLater();
        // The lookup is over, so dropLookup() must not try to abort its id later.
        if (self)
            self->lookupId = -1;
        if (!self || !self->running)
            return;
        QHostAddress address;
        // Takes the first IPv4 address, or the first address of all when there is no IPv4: from
        // IPv6 A, IPv4 B, IPv4 C it settles on B.
        for (const QHostAddress& a : info.addresses()) {
            if (address.isNull() || (a.protocol() == QAbstractSocket::IPv4Protocol &&
                                     address.protocol() != QAbstractSocket::IPv4Protocol))
                address = a;
        }
        if (address.isNull())
            self->fail(info.error() == QHostInfo::NoError ? QStringLiteral("host has no address") : info.errorString());
        else
            self->socket->connectToHost(address, port);
    });
}

void RegistryReply::dropLookup()
{
    if (lookupId < 0)
        return;
    QHostInfo::abortHostLookup(lookupId);
    lookupId = -1;
}

bool RegistryReply::lookupsRunning()
{
    return gLookups.load() > 0;
}

void RegistryReply::abort()
{
    fail(QStringLiteral("aborted"));
}

// Runs on new data and on a close alike. Each pass reads what is there, then looks for the head or
// takes body bytes, until the answer is complete, the exchange has failed or the socket is empty.
void RegistryReply::readAnswer()
{
    if (!running)
        return;
    for (;;) {
        // One byte more than the cap may be held, so that a head of just the permitted size can be
        // told from one that runs over.
        const qint64 room = cap + 1 - input.size();
        if (room > 0 && socket->bytesAvailable() > 0)
            input += socket->read(room);
        if (!headDone) {
            // The head ends at its empty line (CR LF or a bare LF).
            int end = input.indexOf("\r\n\r\n");
            int endLength = 4;
            const int bare = input.indexOf("\n\n");
            // Whichever empty line comes first ends the head; a later one may already belong to
            // the body.
            if (bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                endLength = 2;
            }
            if (end < 0 && input.size() > cap) {
                failOverCap(QStringLiteral("answer head over %1 bytes").arg(cap));
                return;
            }
            if (end < 0)
                break;
            if (!parseHead(end, endLength))
                return;
            continue;  // a 1xx head may be followed by the real one
        }
        if (!takeBody())
            return;
        if (complete) {
            finish();
            return;
        }
        if (socket->bytesAvailable() == 0)
            break;
    }
    // Reached with nothing left to read. On an open connection this simply waits for the next
    // signal; on a closed one no more can come, so the exchange has to end here.
    if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
        // The registry's close ends a body that has no other end.
        if (headDone && !chunked && length < 0) {
            complete = true;
            finish();
        } else {
            fail(QStringLiteral("connection closed before the whole answer"));
        }
    }
}

// Takes the head off `input` and sets how the body is framed. True with `headDone` still unset
// means an interim head was skipped; false means the exchange has already been ended by fail().
bool RegistryReply::parseHead(int end, int endLength)
{
    const QList<QByteArray> lines = input.left(end).split('\n');
    input.remove(0, end + endLength);
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    const int code = words.value(0).startsWith("HTTP/1.") ? int(decimal(words.value(1))) : -1;
    if (code < 100 || code > 999) {
        fail(QStringLiteral("no HTTP answer"));
        return false;
    }
    if (code >= 100 && code < 200 && code != 101)
        return true;  // interim: the answer follows
    // Stored before the header lines are checked, so that a failure over one of them still reports
    // the status.
    statusCode = code;
    headDone = true;
    headOnly = code == 101 || code == 204 || code == 304;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 v = decimal(value);
            // A repeated length is accepted when it agrees: 5 and 5 pass, 5 and 6 fail, since the
            // end of the body would be ambiguous.
            if (v < 0 || (length >= 0 && v != length)) {
                fail(QStringLiteral("answer length unreadable"));
                return false;
            }
            length = v;
        } else if (name == "transfer-encoding") {
            chunked = value.toLower().endsWith("chunked");
        } else if (identity && name == "content-encoding" && !value.isEmpty() && value.toLower() != "identity") {
            // Inflated, a few bytes on the wire could be any size: only the bytes as sent are read.
            fail(QStringLiteral("answer in a content coding (%1) that was not asked for")
                     .arg(QString::fromLatin1(value.left(64))));
            return false;
        }
    }
    // Settled after all lines are read, as the headers come in any order. A status without a body
    // overrides both framings, and chunks override a stated length.
    if (headOnly) {
        length = 0;
        chunked = false;
    } else if (chunked) {
        length = -1;
    }
    if (length > cap) {
        failOverCap(QStringLiteral("answer of %1 bytes, over %2").arg(length).arg(cap));
        return false;
    }
    return true;
}

// Moves what arrived of the body from `input` to `answerBody`; false when the
// exchange ended (over the cap or malformed).
bool RegistryReply::takeBody()
{
    if (!chunked) {
        answerBody += input;
        input.clear();
        // Bytes past the stated length are dropped: with length 10 and 12 bytes received, 10 are
        // kept. Without a length nothing completes here, and readAnswer() waits for the close.
        if (length >= 0 && answerBody.size() >= length) {
            answerBody.truncate(int(length));
            complete = true;
        }
    } else {
        for (;;) {
            if (chunkLeft < 0) {
                const int eol = input.indexOf("\r\n");
                if (eol < 0) {
                    // A size line is short; without this limit a peer that never ends the line
                    // would have it buffered on and on.
                    if (input.size() > 64) {
                        fail(QStringLiteral("chunk size unreadable"));
                        return false;
                    }
                    break;
                }
                QByteArray size = input.left(eol);
                const int ext = size.indexOf(';');
                if (ext >= 0)
                    size.truncate(ext);
                bool ok = false;
                chunkLeft = size.trimmed().toLongLong(&ok, 16);
                if (!ok || chunkLeft < 0) {
                    fail(QStringLiteral("chunk size unreadable"));
                    return false;
                }
                input.remove(0, eol + 2);
                // Tested before the 2 is added below, so that a huge size cannot overflow.
                if (chunkLeft > cap) {
                    failOverCap(QStringLiteral("chunk of %1 bytes, over %2").arg(chunkLeft).arg(cap));
                    return false;
                }
                if (chunkLeft == 0) {
                    // Trailers are not read: the close follows.
                    complete = true;
                    break;
                }
                chunkLeft += 2;  // the chunk's own CR LF
            }
            const qint64 take = qMin<qint64>(chunkLeft, input.size());
            // Keeps the closing CR LF out of the body. Size "1A" is 26, so 28 bytes are due: if 20
            // come, all 20 are data and 8 remain; of those 8, only 6 are data.
            const qint64 data = qMin<qint64>(take, chunkLeft - 2);
            if (data > 0)
                answerBody += input.left(int(data));
            input.remove(0, int(take));
            chunkLeft -= take;
            if (chunkLeft > 0)
                break;
            chunkLeft = -1;
            if (answerBody.size() > cap)
                break;
        }
    }
    if (answerBody.size() > cap) {
        failOverCap(QStringLiteral("answer over %1 bytes").arg(cap));
        return false;
    }
    return true;
}

void RegistryReply::failOverCap(const QString& why)
{
    APP_LOG(AppLog::Debug, QStringLiteral("reply aborting, answer over %1 bytes").arg(cap));
    fail(why);
}

void RegistryReply::fail(const QString& why)
{
    // The first outcome stands: a later failure or abort changes neither the reason nor
    // `complete`. Before start() this also keeps finish() away from a socket that does not exist
    // yet.
    if (!running)
        return;
    reason = why;
    complete = false;
    finish();
}

void RegistryReply::finish()
{
    if (!running)
        return;
    running = false;
    dropLookup();
    // Cut off before the abort, whose own disconnected signal would otherwise call back into
    // readAnswer().
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // Last on purpose: a receiver may start another request or schedule this object's deletion,
    // and no member is touched afterwards.
    emit finished(this);
}

ReplyTimeout::ReplyTimeout(RegistryReply* reply, int timeoutMs) : QObject(reply)
{
    if (!reply->isRunning())
        return;
    // A coarse timer may fire 5 % early: the registry gets its full time.
    timer.start(timeoutMs, Qt::PreciseTimer, this);
}

void ReplyTimeout::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != timer.timerId())
        return;
    // The constructor made the reply this object's parent, which is what makes the cast valid.
    auto* reply = static_cast<RegistryReply*>(parent());
    if (reply->isRunning()) {
        APP_LOG(AppLog::Debug, QStringLiteral("reply aborting, timed out"));
        reply->abort();
    }
    // The timer would repeat otherwise. This object still exists after abort() because HttpPost's
    // slot defers the deletion of the reply, its parent.
    timer.stop();
}
