#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QByteArray;
class RegistryReply;

// Fetches receivers' manifests (the SDP a target's manifest_href names) on a thread of its
// own, so that no peer can hold the node's thread: at most one exchange per receiver, a newer
// one for that receiver aborting the older. Over one socket each, read no further than
// kMaxManifestBytes, within kTimeoutMs for the whole exchange, redirects not followed.
// Its slots are invoked queued from the node's thread.
class ManifestFetch : public QObject {
    Q_OBJECT
public:
    // What is taken of a manifest; a receiver's SDP is a few KiB.
    static constexpr qint64 kMaxManifestBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 5000;

    // Why the fetch would not take `url`, "" when it takes it: http only, as an https
    // exchange would go through a network stack whose reads are not bounded the same way.
    static QString urlRefusal(const QString& url);
    // Why a receiver target's body is refused, "" when it is taken: {} or an object whose
    // "id" is a UUID text and whose "manifest_href", when present, is a URL urlRefusal
    // passes. Other members of the sender are not used. Names the member at fault.
    static QString targetError(const QByteArray& body);

    ManifestFetch() = default;
    ~ManifestFetch() override;

    // Exchanges in flight (this object's thread).
    int inFlight() const { return replies.size(); }

public slots:
    // Starts the fetch of `url` for the receiver, aborting the one it had.
    void fetch(QString receiverId, QString url, quint64 generation);
    void cancel(QString receiverId);

signals:
    // Once per fetch not cancelled: `ok` with the body as Latin-1 text in `text`, else why
    // it failed in `text`.
    void fetched(QString receiverId, QString url, quint64 generation, bool ok, QString text);

private:
    void onFinished(RegistryReply* reply);
    void drop(RegistryReply* reply);
    // The default log's line for a fetch that failed.
    static void tellFailure(const QString& receiverId, const QString& url, const QString& why);

    QHash<QString, RegistryReply*> replies;
};
