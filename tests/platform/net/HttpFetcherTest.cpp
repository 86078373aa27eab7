// The GETs of HttpFetcher against portals that misbehave: an HTTP server in the test (httplib) for
// what HTTP can say, and a raw socket for what it cannot (no HTTP, no answer at all).
#include "platform/net/HttpFetcher.h"

#include "platform/net/RawTcpServer.h"
#include "support/ChildProcess.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A portal with an answer of each kind.
class HostilePortal {
public:
    // Handlers are registered and the port bound before the thread starts, so `port` is already
    // valid when the constructor returns.
    HostilePortal() {
        _server.Get("/json", [](const httplib::Request& request, httplib::Response& response) {
            // Echoing the header lets a test prove from the body alone that the authorization
            // value was sent unchanged.
            response.set_content(R"({"Authorization":")" + request.get_header_value("Authorization") + "\"}",
                                 "application/json");
        });
        _server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"x\"");
        });
        _server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("http://127.0.0.1:1/elsewhere");
        });
        _server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            // A chunked answer announces no total length, so the client can only notice the excess
            // by counting what arrives. The first 64 KiB block already passes the 1024 bytes the
            // test allows.
            response.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                const std::string block(64 * 1024, '[');
                return sink.write(block.data(), block.size()); // until the client hangs up
            });
        });
        _server.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/json",
                                                  [sent = 0](size_t, httplib::DataSink& sink) mutable {
                                                      // One byte every 100 ms, 99 bytes in all, takes
                                                      // about 10 s. A limit on the silence between bytes
                                                      // would never trip and the body stays under 1024
                                                      // bytes, so only a limit on the whole GET ends this
                                                      // one at 1000 ms.
                                                      std::this_thread::sleep_for(100ms);
                                                      return ++sent < 100 && sink.write("{", 1);
                                                  });
        });
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~HostilePortal() {
        // The thread sits in listen_after_bind until the server is stopped, so joining first would
        // block forever.
        _server.stop();
        _thread.join();
    }

    int port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
};

// Turns the callback into a blocking call. The 30 s are far above the 1000 ms the cases allow, so
// the expectation fails only when an answer is badly overdue; get() then waits on for the value.
HttpGetResult Get(HttpFetcher& fetcher, HttpGetRequest request) {
    std::promise<HttpGetResult> promise;
    std::future<HttpGetResult> result = promise.get_future();
    fetcher.Fetch(std::move(request),
                  [&promise](HttpGetResult answer) { promise.set_value(std::move(answer)); });
    EXPECT_EQ(result.wait_for(30s), std::future_status::ready);
    return result.get();
}

std::string Host(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

TEST(HttpFetcherTest, TellsEachKindOfAnswerApart) {
    HostilePortal portal;
    test::RawTcpServer notHttp("SSH-2.0-OpenSSH_9.2\r\n\r\n");
    test::RawTcpServer silent;
    const int closed = test::FreeLoopbackPort();
    struct Case {
        std::string host;
        std::string path;
        HttpGetError error;
        int status;
    };
    // An error of None means that a complete HTTP answer came, whatever its status, so 401 and 302
    // count as answers. Where a GET fails after the header, as for /huge and /drip, the status 200
    // is kept; where no HTTP header came, it is 0.
    const Case cases[] = {
        {Host(portal.port), "/json", HttpGetError::None, 200},
        {"localhost:" + std::to_string(portal.port), "/json", HttpGetError::None, 200},
        {Host(portal.port), "/login", HttpGetError::None, 401},
        {Host(portal.port), "/redirect", HttpGetError::None, 302}, // not followed
        {Host(portal.port), "/huge", HttpGetError::TooLarge, 200},
        {Host(portal.port), "/drip", HttpGetError::TimedOut, 200},
        {Host(notHttp.port), "/json", HttpGetError::NotHttp, 0},
        {Host(silent.port), "/json", HttpGetError::TimedOut, 0},
        {Host(closed), "/json", HttpGetError::NoConnection, 0},
        {"127.0.0.1:0", "/json", HttpGetError::NoConnection, 0},
        {"no-such-host.invalid", "/json", HttpGetError::NoConnection, 0},
    };
    HttpFetcher fetcher;
    for (const Case& c : cases) {
        const HttpGetResult result = Get(fetcher, {c.host, c.path, "Basic dTpw", 1024, 1000ms});
        EXPECT_EQ(result.error, c.error) << c.host << c.path;
        EXPECT_EQ(result.status, c.status) << c.host << c.path;
        // Bytes of /huge and /drip do arrive before those GETs fail, but a partial body must not
        // be handed out, so the body is expected to be empty.
        if (c.error == HttpGetError::None && c.status == 200)
            EXPECT_EQ(result.body, R"({"Authorization":"Basic dTpw"})") << c.host;
        else
            EXPECT_EQ(result.body, "") << c.host << c.path;
    }
}

// Many headsets that do not answer cost one timeout together, not one each.
TEST(HttpFetcherTest, RunsTheGetsAtOnce) {
    test::RawTcpServer silent;
    HttpFetcher fetcher;
    constexpr int kCount = 40;
    std::atomic<int> timedOut{0};
    std::promise<void> all;
    for (int i = 0; i < kCount; ++i)
        fetcher.Fetch({Host(silent.port), "/", "", 1024, 1000ms}, [&](HttpGetResult result) {
            // Only timeouts count, so a GET that ends in another way leaves the promise unset and
            // the wait below fails. The atomic increment gives the value kCount to a single
            // callback, which matters because a promise may be set only once.
            if (result.error == HttpGetError::TimedOut && ++timedOut == kCount)
                all.set_value();
        });
    // One after the other they would take 40 s.
    EXPECT_EQ(all.get_future().wait_for(15s), std::future_status::ready);
    // Shows that each GET really had its own connection to the silent server while it waited.
    EXPECT_EQ(silent.accepted, kCount);
}

TEST(HttpFetcherTest, DestroyingItDropsTheGetsUnderWay) {
    test::RawTcpServer silent;
    // Declared outside the inner block because the callbacks refer to it and it is read after the
    // fetcher is gone.
    std::atomic<int> delivered{0};
    {
        HttpFetcher fetcher;
        for (int i = 0; i < 5; ++i)
            fetcher.Fetch({Host(silent.port), "/", "", 1024, 60s}, [&](HttpGetResult) { ++delivered; });
        // Waits up to 5 s (500 times 10 ms) until the five connections stand, so that the
        // destructor meets GETs under way rather than queued ones. Their 60 s timeout keeps them
        // from ending by themselves first.
        for (int attempt = 0; attempt < 500 && silent.accepted < 5; ++attempt)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace orvane
