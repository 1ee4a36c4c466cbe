// Serves a fixed 500-byte JSON answer on 127.0.0.1 for the throughput
// benchmark. Prints "port N" once listening and ends by itself after the
// given number of seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "httpd/httpd.h"
#include "httpd/httpddynamicoutput.h"
#include "httpd/httpdhandler.h"
#include "httpd/httpdrequest.h"

namespace {

std::string makeJson()
{
    std::string json = "{\"id\":\"5b1a43c1-63b6-4a5e-9c34-4f2fd0d6b1b8\",\"label\":\"bench\",\"tags\":{},\"pad\":\"";
    const size_t kLength = 500;
    std::string tail = "\"}";
    // One byte is added per pass, so head, padding and tail together come to exactly 500; the tail
    // is counted beforehand because it must still close the string and the object.
    while (json.size() + tail.size() < kLength)
        json += 'x';
    return json + tail;
}

// The body is built once in the constructor, so a request pays for sending it, not for making it.
class JsonHandler : public HttpdHandler {
public:
    JsonHandler() : HttpdHandler(""), json_(makeJson()) {}
    bool handle(HttpdRequest* request) override
    {
        HttpdDynamicOutput out(request, false);
        request->server->sendStatus(request, 200);
        out.addHeader("Content-Type", "application/json");
        out.endHeaders();
        out.body()->write(json_.size(), json_.data());
        return true;
    }

private:
    std::string json_;
};

} // namespace

int main(int argc, char** argv)
{
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    int seconds = argc > 2 ? std::atoi(argv[2]) : 120;
    if (httpdInitialise() != kHttpdOk) {
        std::fprintf(stderr, "httpd_bench_server: worker pool failed to start\n");
        return 1;
    }
    // Declared before the server, so it is destroyed after it and outlives the registration made
    // below.
    JsonHandler handler;
    Httpd server("localhost", port);
    server.addHandler(&handler);
    static const char* const kOptions[] = {"bind:127.0.0.1", nullptr};
    if (!server.start(kOptions)) {
        std::fprintf(stderr, "httpd_bench_server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("port %d\n", server.port());
    // Into a pipe stdout is fully buffered: without the flush, a script waiting for the port would
    // see it only at exit.
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The time is checked about every 200 ms, so a run can last roughly that much longer than
    // asked.
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop(1);
    server.unlinkHandler(&handler);
    return 0;
}
