#pragma once
// A scripted DNS server for tests: binds a loopback address on UDP port 53
// (needs root), records every query and answers through a handler.
// It also takes port 53 of the next address, for forged answers. The tests run
// side by side, so each server has a pair of addresses no other one touches:

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <thread>
#include <atomic>

namespace FakeDnsAddress {
constexpr const char* kChain = "127.0.0.153";        // DnsQueryLive.FollowsPtrSrvTxtAToEachRegistry
constexpr const char* kBrowseWalk = "127.0.0.155";   // ServiceBrowseLive.WalksEachInstance...
constexpr const char* kBrowseError = "127.0.0.157";  // ServiceBrowseLive.FailureOfTheLastDomain...
constexpr const char* kTimeOut = "127.0.0.159";      // DnsQueryLive.UnansweredQueryTimesOut...
constexpr const char* kStop = "127.0.0.161";         // DnsQueryLive.StopOfItsThread...
}  // namespace FakeDnsAddress

// Skips the test when `started` is false because binding port 53 needs a
// privilege this process lacks; any other bind error fails it.
#define FAKE_DNS_SKIP_UNLESS_STARTED(dns, started)                                              \
    do {                                                                                        \
        if (!(started)) {                                                                       \
            if ((dns).lacksPrivilege())                                                         \
                GTEST_SKIP() << "needs root to bind a loopback DNS server: "                    \
                             << (dns).errorText().toStdString();                                \
            FAIL() << (dns).errorText().toStdString();                                          \
        }                                                                                       \
    } while (0)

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

    // False (with errorText) when a port cannot be bound, e.g. not root.
    bool start(Handler handler);
    void stop();
    QString errorText() const { return m_error; }
    // The failed bind was refused for want of privilege (EACCES or EPERM).
    bool lacksPrivilege() const;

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
    int m_errno = 0;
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
