#pragma once

#include "platform/net/HttpResponseReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

// One GET: `host` is "host" or "host:port" (a dotted IPv4 address, a bracketed IPv6 address or a
// DNS name; port 80 when none), already checked by the caller. `authorization` is the
// Authorization header's value, or empty for none. The request says "Connection: close".
struct HttpGetRequest {
    std::string host;
    std::string path;
    std::string authorization;
    size_t maxBody = 16 * 1024;
    std::chrono::milliseconds timeout{2000}; // for the whole exchange, the name lookup included
};

// How a GET ended. `status` is the response's status code whenever its header block was read
// (also when the body then broke a bound or the time ran out), else 0.
enum class HttpGetError {
    None,
    NoConnection, // the name did not resolve, or the connection was refused or failed
    TimedOut,     // nothing, or not all of the response, within the timeout
    NotHttp,      // what came back is not an HTTP response, or its header block is too long
    TooLarge,     // the body is over maxBody
};

struct HttpGetResult {
    HttpGetError error = HttpGetError::None;
    int status = 0;
    std::string body;
};

// Runs many GETs at once on one thread of its own: non-blocking sockets under one poll(), each
// GET with its deadline, names looked up without blocking (each on a thread of its own). Redirects are
// answers like any other (never followed). Fetch may be called from any thread; `done` is called on the
// fetcher's thread, once per Fetch, unless the fetcher is destroyed first: the destructor drops
// every GET under way without calling its `done`, and returns at once.
//
//   HttpFetcher fetcher;
//   fetcher.Fetch({"10.0.0.5", "/api/power/battery", "Basic ..."}, [](HttpGetResult result) { ... });
class HttpFetcher {
public:
    using Done = std::function<void(HttpGetResult)>;

    HttpFetcher();
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher&) = delete;
    HttpFetcher& operator=(const HttpFetcher&) = delete;

    void Fetch(HttpGetRequest request, Done done);

    class Exchange; // one GET under way (internal)

private:
    void Run();
    void Wake();

    std::mutex _mutex;
    std::vector<std::unique_ptr<Exchange>> _submitted; // under _mutex
    bool _stopping = false;                            // under _mutex
    int _wake = -1;                                    // an eventfd
    std::thread _thread;
};

} // namespace orvane
