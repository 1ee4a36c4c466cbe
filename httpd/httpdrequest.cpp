#include "httpd/httpdrequest.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "httpd/httpd.h"
#include "httpd/httpdchunkedreceiver.h"
#include "httpd/httpdfifo.h"
#include "httpd/httpdlimits.h"
#include "httpd/httpdmemory.h"
#include "httpd/httpdrawreceiver.h"
#include "httpd/httpdresponse.h"
#include "httpd/httpdtcpsocket.h"
#include "httpd/httpdtext.h"

namespace {

// No client of the servers' APIs sends more; a larger body is refused, not held.
constexpr uint64_t kMaxBodyBytes = HttpdLimits::kLargestClientBodyBytes;

// How long a refused body is still read and dropped after the 413 or 503.
constexpr uint32_t kRefusalDrainMs = 2000;

std::atomic<uint32_t> gRequestLineTimeoutMs{HttpdRequest::kRequestLineTimeoutMs};
std::atomic<uint32_t> gHeaderLineTimeoutMs{HttpdRequest::kHeaderLineTimeoutMs};

void stripLineEnd(char* text)
{
    size_t n = std::strlen(text);
    for (int i = 0; i < 2 && n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n'); ++i)
        text[--n] = '\0';
}

uint16_t versionCode(const char* word)
{
    const char* rest = httpdStartsWithNoCase(word, "HTTP/");
    const char* dot = rest ? std::strchr(rest, '.') : nullptr;
    if (!dot || dot - rest > 15)
        return 0x90;
    unsigned major = 0, minor = 0;
    for (const char* p = rest; p < dot && *p >= '0' && *p <= '9'; ++p)
        major = major * 10 + static_cast<unsigned>(*p - '0');
    for (const char* p = dot + 1; *p >= '0' && *p <= '9'; ++p)
        minor = minor * 10 + static_cast<unsigned>(*p - '0');
    return static_cast<uint16_t>(major * 256 + minor);
}

bool isOws(char c)
{
    return c == ' ' || c == '\t';
}

bool isTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// The text from `begin` to `end` without white space at either end, copied.
char* copyTrimmed(const char* begin, const char* end)
{
    while (begin < end && isOws(*begin))
        ++begin;
    while (end > begin && isOws(end[-1]))
        --end;
    char* text = static_cast<char*>(httpdAlloc(static_cast<size_t>(end - begin) + 1));
    if (text) {
        std::memcpy(text, begin, static_cast<size_t>(end - begin));
        text[end - begin] = '\0';
    }
    return text;
}

// Calls `member` with each comma-separated member of a header value, white
// space at its ends removed (empty members included); stops at the first false.
template <typename Member>
bool forEachMember(const char* value, Member member)
{
    for (const char* p = value;;) {
        const char* end = std::strchr(p, ',');
        if (!end)
            end = p + std::strlen(p);
        const char* b = p;
        const char* e = end;
        while (b < e && isOws(*b))
            ++b;
        while (e > b && isOws(e[-1]))
            --e;
        if (!member(b, static_cast<size_t>(e - b)))
            return false;
        if (!*end)
            return true;
        p = end + 1;
    }
}

// Digits only; beyond 64 bits the value saturates so an absurd length is
// refused instead of wrapping to a small one.
bool parseLength(const char* text, size_t n, uint64_t* value)
{
    if (n == 0)
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
    }
    *value = v;
    return true;
}

bool memberIs(const char* text, size_t n, const char* word)
{
    return std::strlen(word) == n && httpdCompareNoCaseN(text, word, n) == 0;
}

} // namespace

HttpdRequest::HttpdRequest() = default;

HttpdRequest::~HttpdRequest()
{
    release();
}

void HttpdRequest::setLineTimeoutsForTest(uint32_t requestLineMs, uint32_t headerLineMs)
{
    gRequestLineTimeoutMs = requestLineMs ? requestLineMs : kRequestLineTimeoutMs;
    gHeaderLineTimeoutMs = headerLineMs ? headerLineMs : kHeaderLineTimeoutMs;
}

uint32_t HttpdRequest::requestLineTimeoutMs()
{
    return gRequestLineTimeoutMs;
}

uint32_t HttpdRequest::headerLineTimeoutMs()
{
    return gHeaderLineTimeoutMs;
}

void HttpdRequest::release()
{
    for (uint64_t i = 0; headers && i < headerCount; ++i) {
        httpdFree(headers[i].name);
        httpdFree(headers[i].value);
    }
    httpdFree(headers);
    headers = nullptr;
    headerCount = 0;
    httpdFree(line);
    httpdFree(query);
    httpdFree(hostText);
    httpdFree(extraHeaders);
    line = method = path = query = absoluteUri = hostText = extraHeaders = nullptr;
    writer.release();
    releaseBodyCharge();
}

void HttpdRequest::releaseBodyCharge()
{
    if (server && bodyCharge_)
        server->releaseBody(bodyCharge_);
    bodyCharge_ = 0;
}

// The FIFO will have `capacity` bytes: what goes beyond the uncounted part
// is taken from the server's body budget. False when the budget has no room.
bool HttpdRequest::chargeBody(uint64_t capacity)
{
    if (!server)
        return true;
    const uint64_t uncounted = server->limits().uncountedBodyBytes;
    const uint64_t counted = capacity > uncounted ? capacity - uncounted : 0;
    if (counted <= bodyCharge_)
        return true;
    if (!server->chargeBody(counted - bodyCharge_))
        return false;
    bodyCharge_ = counted;
    return true;
}

bool HttpdRequest::readHeadLine(char* buffer, size_t size, uint32_t timeoutMs, int64_t headDeadlineMs)
{
    // The line's own budget, within what is left of the head's.
    const int64_t left = headDeadlineMs - httpdNowMs();
    const bool headBound = left <= static_cast<int64_t>(timeoutMs);
    if (left <= 0) {
        headTimedOut_ = true;
        return false;
    }
    if (socket->readLine(buffer, size, headBound ? static_cast<uint32_t>(left) : timeoutMs))
        return true;
    headTimedOut_ = headBound && httpdNowMs() >= headDeadlineMs;
    return false;
}

bool HttpdRequest::parse(HttpdTcpSocket* s, uint32_t peer, Httpd* owner, int64_t waitStartMs)
{
    release();
    socket = s;
    server = owner;
    peerAddress = peer;
    version = 0x90;
    flags = kClose;
    bodyRead_ = bodyRefused_ = lineTooLong_ = headTimedOut_ = badHead_ = false;
    continueWanted_ = expectationUnmet_ = false;
    bodyChunked_ = codingGiven_ = false;
    bodyLength_ = 0;
    writer.setTarget(s);
    // A peer that sends each line just in time must not hold the request for
    // the sum of 48 header-line budgets.
    const int64_t headDeadline =
        (waitStartMs ? waitStartMs : httpdNowMs()) + (owner ? owner->limits().headTimeoutMs : HttpdLimits::kHeadTimeoutMs);

    if (socket->enableEvents() != kHttpdOk)
        return false;
    headers = static_cast<HttpdHeader*>(httpdAlloc(kMaxHeaders * sizeof(HttpdHeader)));
    bool ok = headers != nullptr;

    char buffer[kLineBytes];
    if (ok) {
        ok = readHeadLine(buffer, sizeof buffer, gRequestLineTimeoutMs, headDeadline);
        lineTooLong_ = socket->lineOverflowed();
        ok = ok && !lineTooLong_;
    }
    if (ok) {
        stripLineEnd(buffer);
        // An empty line before the request line is not skipped.
        ok = buffer[0] != '\0' && (line = httpdCopy(buffer)) != nullptr;
    }
    char* words[3] = {nullptr, nullptr, nullptr};
    if (ok) {
        char* cursor = line;
        for (char*& w : words)
            w = httpdNextWord(&cursor);
        ok = *words[0] != '\0';
    }
    if (ok && *words[2] != '\0') {
        version = versionCode(words[2]);
        flags |= kHasVersion;
        ok = parseHeaders(gHeaderLineTimeoutMs, headDeadline);
    }
    bool framingCloses = false;
    if (ok && !decideFraming(&framingCloses)) {
        badHead_ = true;
        ok = false;
    }
    if (ok && headerCount < static_cast<uint64_t>(kMaxHeaders)) {
        void* shrunk = httpdRealloc(headers, (headerCount ? headerCount : 1) * sizeof(HttpdHeader));
        if (shrunk) {
            headers = static_cast<HttpdHeader*>(shrunk);
        } else {
            for (uint64_t i = 0; i < headerCount; ++i) {
                httpdFree(headers[i].name);
                httpdFree(headers[i].value);
            }
            headerCount = 0;
        }
    }
    if (ok) {
        path = words[1];
        if (const char* rest = httpdSchemeRest(path)) {
            if (const char* slash = std::strchr(rest, '/')) {
                absoluteUri = path;
                path = const_cast<char*>(slash);
            }
        }
        if (char* mark = std::strchr(path, '?')) {
            query = httpdCopy(mark + 1);
            ok = query != nullptr;
            // absoluteUri shares the text, so it loses its query too.
            if (ok)
                *mark = '\0';
        }
    }
    if (!ok) {
        httpdFree(query);
        httpdFree(line);
        line = method = path = query = absoluteUri = nullptr;
        socket->disableEvents();
        return false;
    }
    method = words[0];
    if (version >= 0x101)
        flags &= static_cast<uint8_t>(~kClose);
    for (uint64_t i = 0; i < headerCount; ++i) {
        if (httpdCompareNoCase(headers[i].name, "Connection") != 0)
            continue;
        if (httpdTokenMatch(headers[i].value, "keep-alive")) {
            flags &= static_cast<uint8_t>(~kClose);
            break;
        }
        if (httpdTokenMatch(headers[i].value, "close")) {
            flags |= kClose;
            break;
        }
    }
    if (framingCloses)
        flags |= kClose;
    decideExpectation();
    socket->disableEvents();
    return true;
}

void HttpdRequest::decideExpectation()
{
    bool continueAsked = false;
    for (uint64_t i = 0; i < headerCount; ++i) {
        if (httpdCompareNoCase(headers[i].name, "Expect") != 0)
            continue;
        forEachMember(headers[i].value, [&](const char* text, size_t n) {
            if (memberIs(text, n, "100-continue"))
                continueAsked = true;
            else if (n != 0)
                expectationUnmet_ = true;
            return true;
        });
    }
    // An HTTP/1.0 client may not know the interim answer: its expectation is ignored.
    continueWanted_ = continueAsked && !expectationUnmet_ && version >= 0x101 &&
                      (bodyChunked_ || bodyLength_ > 0);
}

bool HttpdRequest::parseHeaders(uint32_t timeoutMs, int64_t headDeadlineMs)
{
    char buffer[kLineBytes];
    // Continuation lines have no count of their own: without a cap on what
    // they add up to, a peer could grow one value without end.
    size_t held = 0;
    for (;;) {
        if (!readHeadLine(buffer, sizeof buffer, timeoutMs, headDeadlineMs))
            return false;
        if (socket->lineOverflowed()) {
            lineTooLong_ = true;
            return false;
        }
        // A line cut short by a NUL (or by the peer's close) is not the line
        // a peer that reads to the LF would see.
        const size_t n = std::strlen(buffer);
        if (n == 0 || buffer[n - 1] != '\n') {
            badHead_ = true;
            return false;
        }
        stripLineEnd(buffer);
        if (buffer[0] == '\0')
            return true;
        held += std::strlen(buffer);
        if (held > kMaxHeaderBytes) {
            lineTooLong_ = true;
            return false;
        }
        if (httpdIsSpace(buffer[0])) {
            if (headerCount == 0)
                return false;
            // A folded line continues the value after one space, as the
            // sender's unfolded line would read.
            HttpdHeader& last = headers[headerCount - 1];
            // A folded length or coding is framed otherwise by a peer that does not unfold.
            if (httpdCompareNoCase(last.name, "Content-length") == 0 ||
                httpdCompareNoCase(last.name, "Transfer-encoding") == 0) {
                badHead_ = true;
                return false;
            }
            char* more = copyTrimmed(buffer, buffer + std::strlen(buffer));
            char* joined = more ? httpdConcat(last.value, *last.value && *more ? " " : "", more, nullptr) : nullptr;
            httpdFree(more);
            if (!joined)
                return false;
            httpdFree(last.value);
            last.value = joined;
            continue;
        }
        if (headerCount == static_cast<uint64_t>(kMaxHeaders))
            return false;
        // name ":" value: a name that is not one token (white space before the
        // colon, no colon, control bytes) may be read otherwise by another peer.
        const char* colon = std::strchr(buffer, ':');
        const char* p = buffer;
        while (p != colon && isTokenChar(*p))
            ++p;
        if (!colon || p != colon || colon == buffer) {
            badHead_ = true;
            return false;
        }
        char* name = copyTrimmed(buffer, colon);
        char* value = copyTrimmed(colon + 1, colon + std::strlen(colon));
        if (!name || !value) {
            httpdFree(name);
            httpdFree(value);
            return false;
        }
        headers[headerCount].name = name;
        headers[headerCount].value = value;
        ++headerCount;
    }
}

bool HttpdRequest::decideFraming(bool* closeAfter)
{
    *closeAfter = false;
    bool haveLength = false;
    bool haveCoding = false;
    int codings = 0;
    bool chunked = false;
    for (uint64_t i = 0; i < headerCount; ++i) {
        const HttpdHeader& h = headers[i];
        if (httpdCompareNoCase(h.name, "Content-length") == 0) {
            // Every length given, in every header and list, must be the same.
            const bool same = forEachMember(h.value, [&](const char* text, size_t n) {
                uint64_t v = 0;
                if (!parseLength(text, n, &v) || (haveLength && v != bodyLength_))
                    return false;
                bodyLength_ = v;
                haveLength = true;
                return true;
            });
            if (!same)
                return false;
        } else if (httpdCompareNoCase(h.name, "Transfer-encoding") == 0) {
            haveCoding = true;
            // The codings of every such header, in order; empty members do not count.
            forEachMember(h.value, [&](const char* text, size_t n) {
                if (n == 0)
                    return true;
                ++codings;
                chunked = memberIs(text, n, "chunked");
                if (!chunked && !memberIs(text, n, "identity"))
                    codings = 2;  // a coding not understood: refused below
                return true;
            });
        }
    }
    if (haveCoding) {
        // Only "chunked" or "identity", once: any other list frames the body
        // some other way, or not at all.
        if (codings != 1)
            return false;
        bodyChunked_ = chunked;
        codingGiven_ = true;
        // A length beside it, "identity", or a coding in an HTTP/1.0 request
        // may have framed the body otherwise for someone in front: nothing
        // more is read on this connection.
        *closeAfter = haveLength || !chunked || version < 0x101;
        if (chunked)
            bodyLength_ = 0;
    }
    return true;
}

const char* HttpdRequest::header(const char* name) const
{
    for (uint64_t i = 0; i < headerCount; ++i)
        if (httpdCompareNoCase(headers[i].name, name) == 0)
            return headers[i].value;
    return nullptr;
}

const char* HttpdRequest::host()
{
    if (hostText)
        return hostText;
    int port = server ? server->port() : 80;
    char portText[16];
    std::snprintf(portText, sizeof portText, ":%d", port);
    if (const char* h = header("Host")) {
        bool addPort = port != 80 && !std::strchr(h, ':');
        hostText = httpdConcat(h, addPort ? portText : "", nullptr);
    } else if (absoluteUri) {
        hostText = httpdUrlHost(absoluteUri);
    } else if (server && server->hostName()) {
        hostText = httpdConcat(server->hostName(), port != 80 ? portText : "", nullptr);
    }
    return hostText;
}

bool HttpdRequest::bodyPending() const
{
    if (bodyRead_ || bodyRefused_)
        return false;
    return codingGiven_ || bodyLength_ > 0;
}

HttpdResult HttpdRequest::readBody(HttpdFifo* fifo, int timeoutSeconds)
{
    if (bodyRefused_)
        return kHttpdNoMemory;
    // Framed once, by parse(); neither header: the body is empty, not "until the peer closes".
    const uint64_t length = bodyLength_;
    const bool chunked = bodyChunked_;
    if (!chunked && length > kMaxBodyBytes)
        return refuseBody(413);
    // The client waits for this before it sends the body. It leaves before
    // the first wait for the body, which is where the body's pace starts.
    if (continueWanted_) {
        continueWanted_ = false;
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        if (!statusSent() && socket->write(sizeof kContinue - 1, kContinue) != kHttpdOk) {
            setClose();
            return kHttpdIoError;
        }
    }

    HttpdRawReceiver raw(socket, true, length);
    HttpdChunkedReceiver chunks(socket);
    HttpdReceiver* receiver = chunked ? static_cast<HttpdReceiver*>(&chunks) : &raw;
    HttpdResult r = socket->enableEvents();
    if (r != kHttpdOk) {
        setClose();
        return r;
    }
    uint64_t total = 0;
    bool tooLarge = false;
    bool overBudget = false;
    if (receiver->more(timeoutSeconds)) {
        do {
            uint64_t space = fifo->freeSpace();
            size_t got;
            if (space > 0) {
                // Grow by what is held so far, not 1024 at a time: a large
                // body would otherwise be copied over and over.
                uint64_t want = space < fifo->capacity() ? fifo->capacity() : space;
                const uint64_t capLeft = kMaxBodyBytes + 1 - total;  // one more shows the excess
                if (want > capLeft)
                    want = capLeft;
                // Near the body budget, grow only by what this read needs.
                if (!chargeBody(fifo->capacityAfterReserve(want))) {
                    want = space < capLeft ? space : capLeft;
                    if (!chargeBody(fifo->capacityAfterReserve(want))) {
                        overBudget = true;
                        break;
                    }
                }
                char* place = fifo->reserve(want);
                if (!place && want > space)
                    place = fifo->reserve(want = space);
                space = want;
                if (!place) {
                    r = kHttpdNoMemory;
                    break;
                }
                got = static_cast<size_t>(space);
                r = receiver->read(place, &got, timeoutSeconds);
                if (r == kHttpdOk)
                    r = fifo->commit(got);
            } else {
                char local[1024];
                got = sizeof local;
                r = receiver->read(local, &got, timeoutSeconds);
                if (r == kHttpdOk)
                    r = fifo->write(got, local);
                if (r == kHttpdOk && !chargeBody(fifo->capacity())) {
                    overBudget = true;
                    break;
                }
            }
            if (r != kHttpdOk)
                break;
            total += got;
            if (total > kMaxBodyBytes) {
                tooLarge = true;
                break;
            }
        } while (receiver->more(timeoutSeconds));
    }
    if (r == kHttpdOk && !tooLarge && !overBudget && chunked)
        r = chunks.failure();
    if (r == kHttpdOk && !tooLarge && !overBudget)
        r = fifo->finish();
    socket->disableEvents();
    if (tooLarge)
        return refuseBody(413);
    if (overBudget) {
        // Given back at once, and no part of the body reaches the handler.
        fifo->consume(fifo->count());
        fifo->releaseIfEmpty();
        releaseBodyCharge();
        if (server)
            server->countBodyRefusal();
        return refuseBody(503);
    }
    if (r == kHttpdOk)
        bodyRead_ = true;
    else
        setClose();  // the rest of the body must never be read as a request
    return r;
}

HttpdResult HttpdRequest::refuseBody(int code)
{
    // Nothing unbounded is kept for a peer: answer now and end the output
    // side, so whatever the handler writes afterwards goes nowhere.
    bodyRefused_ = true;
    setClose();
    if (server)
        server->sendStatus(this, code);
    writer.flush();
    socket->shutdownOutput();
    // The peer may still be sending: closing on unread input would reset
    // the connection and could destroy the answer before it is read.
    socket->discardInput(kRefusalDrainMs);
    return kHttpdNoMemory;
}

HttpdResult HttpdRequest::sendStatus(int code)
{
    return server->writeStatusLine(this, httpdFindStatus(code, version));
}

bool HttpdRequest::bodyAllowed(int code) const
{
    if (method && std::strcmp(method, "HEAD") == 0)
        return false;
    return code != 100 && code != 101 && code != 204 && code != 304;
}

bool HttpdRequest::addResponseHeader(const char* name, const char* value)
{
    char* joined = httpdConcat(name, ": ", value, "\r\n", extraHeaders ? extraHeaders : "", nullptr);
    if (!joined)
        return false;
    httpdFree(extraHeaders);
    extraHeaders = joined;
    return true;
}
