#pragma once
// A scripted DNS server for tests: binds a loopback address on UDP port 53
// (needs root), records every query and answers through a handler.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <thread>
#include <atomic>

struct DnsQuestion
{
    quint16 id = 0;
    quint16 flags = 0;
    QString name;  // as sent, labels joined by "."
    int type = 0;
    QByteArray raw;
};

struct DnsReply
{
    QByteArray bytes;
    bool fromOtherPort = false;     // sent from another port of the same address: forged
    bool fromOtherAddress = false;  // sent from port 53 of another loopback address: forged
};

class FakeDns
{
public:
    using Handler = std::function<QList<DnsReply>(const DnsQuestion&)>;

    explicit FakeDns(const char* address);
    ~FakeDns();

    // False (with errorText) when the port cannot be bound, e.g. not root.
    bool start(Handler handler);
    void stop();
    QString errorText() const { return m_error; }

    QList<DnsQuestion> questions() const;

private:
    void run();

    QByteArray m_address;
    int m_fd = -1;
    int m_other = -1;
    int m_otherAddress = -1;
    Handler m_handler;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;  // guards m_questions
    QList<DnsQuestion> m_questions;
    QString m_error;
};

// Builds DNS answers. Names are written uncompressed unless a pointer to an
// earlier offset is asked for.
class DnsAnswerBuilder
{
public:
    // Starts a reply to `q`: header with QR set, the question copied.
    explicit DnsAnswerBuilder(const DnsQuestion& q, quint16 flags = 0x8180);

    int size() const { return m_data.size(); }
    // Appends raw bytes to the message (padding in an additional record etc.).
    void appendRaw(const QByteArray& bytes) { m_data.append(bytes); }

    static QByteArray encodeName(const QString& name);
    static QByteArray pointer(int offset);

    // One answer: owner name bytes, type, data.
    void answer(const QByteArray& owner, int type, const QByteArray& rdata);

    static QByteArray srvData(quint16 port, const QByteArray& targetName);
    static QByteArray txtData(const QList<QByteArray>& strings);
    static QByteArray aData(quint8 a, quint8 b, quint8 c, quint8 d);

    // The message with the answer count set to the answers added (or `count`).
    QByteArray message(int count = -1) const;

private:
    QByteArray m_data;
    int m_answers = 0;
};
