/*
 * Runs one input through three consumers in turn: the request parser with body reading, the
 * chunked receiver on its own, and the text helpers. The first two each get a new socket preloaded
 * with the same bytes, because reading uses them up. The loops have fixed upper bounds, so an
 * input cannot keep them going without end.
 */
#include "tests/httpd/httpdfuzzinput.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "httpd/httpdchunkedreceiver.h"
#include "httpd/httpdfifo.h"
#include "httpd/httpdhandler.h"
#include "httpd/httpdmemory.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdtcpsocket.h"
#include "httpd/httpdtext.h"

namespace {

// The input on a socket whose peer has already closed, so every read ends.
bool feed(HttpdTcpSocket* socket, const uint8_t* data, size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return false;
    size_t sent = 0;
    while (sent < size) {
        // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a broken
        // connection into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fds[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::close(fds[1]);
    return socket->attach(nullptr, fds[0]);
}

void decodeTexts(const uint8_t* data, size_t size)
{
    // Exactly sized with its NUL, so a read past the end is caught.
    char* text = static_cast<char*>(httpdAlloc(size + 1));
    if (!text)
        return;
    if (size)  // an empty input may come as a null pointer
        std::memcpy(text, data, size);
    text[size] = '\0';
    httpdFree(httpdUrlDecode(text, true));
    httpdFree(httpdUrlEncode(text, false));
    httpdFree(httpdHtmlEscape(text));
    httpdFree(httpdResolvePath(text, "/base"));
    httpdFree(httpdUrlHost(text));
    HttpdHandler::prefixMatch(text, "/x-nmos");
    httpdTokenMatch(text, "keep-alive");
    const char* cursor = text;
    for (int i = 0; i < 8; ++i) {
        char* token = httpdNextToken(&cursor);
        char* value = httpdTokenValue(&cursor, ";,");
        httpdFree(token);
        httpdFree(value);
        // Both pointers are already freed and are only compared with null here. When neither a
        // token nor a value was found, the cursor has nothing more to give.
        if (!token && !value)
            break;
    }
    httpdFree(text);
}

} // namespace

void httpdFeedFuzzInput(const uint8_t* data, size_t size)
{
    {
        HttpdTcpSocket socket;
        if (feed(&socket, data, size)) {
            HttpdRequest request;
            // Several requests may follow each other on one connection. Reading each body first
            // puts the next parse at the right byte, and a failed body ends the loop because that
            // position is lost.
            for (int n = 0; n < 4 && request.parse(&socket, 0, nullptr); ++n) {
                request.header("Host");
                HttpdFifo fifo(0, 64 * 1024);
                if (request.readBody(&fifo, 1) != kHttpdOk)
                    break;
            }
        }
    }
    {
        HttpdTcpSocket socket;
        if (feed(&socket, data, size) && socket.enableEvents() == kHttpdOk) {
            HttpdChunkedReceiver chunks(&socket);
            char buffer[257];
            for (int guard = 0; guard < 10000 && chunks.more(1); ++guard) {
                size_t n = sizeof buffer;
                if (chunks.read(buffer, &n, 1) != kHttpdOk)
                    break;
            }
        }
    }
    decodeTexts(data, size);
}
