/*
 * Runs HTTP GETs from a single poll() loop, each as a small state machine that connects, sends,
 * receives and records a result. Fetch queues an Exchange under the mutex and writes to the
 * eventfd; Run wakes, starts what was queued, calls Check on each one for its lookup and deadline,
 * delivers the finished ones, then polls the sockets and passes their events to OnReady. An
 * Exchange only records how it ended; its callback runs from the loop after the mutex is released.
 * Each name lookup shares its outcome with its own thread under a separate mutex.
 */
#include "platform/net/HttpFetcher.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;

// While a name is being looked up, the loop looks again this often.
constexpr auto kLookupPoll = std::chrono::milliseconds(20);
constexpr size_t kReadSize = 4096;

// A name lookup under way, a blocking getaddrinfo on a thread of its own, so a slow resolver holds
// up nothing. The GET polls it; when the GET ends first, the thread finishes by itself and the
// last of the two frees what they share. (glibc's getaddrinfo_a would start threads of its own
// that no thread sanitizer or debugger can follow.)
class NameLookup {
public:
    // Throws std::system_error when no thread can be started.
    NameLookup(std::string name, std::string service) : _shared(std::make_shared<Shared>()) {
        // The lambda holds its own reference to Shared, so the result has somewhere to go even
        // after the NameLookup is destroyed.
        std::thread([shared = _shared, name = std::move(name), service = std::move(service)] {
            addrinfo hints{};
            // Without a socket type, getaddrinfo would list the same address once per type, and
            // the GET would try it repeatedly.
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            addrinfo* found = nullptr;
            const int error = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found);
            std::lock_guard lock(shared->mutex);
            shared->done = true;
            // `found` counts only when the call succeeded; a failure is passed on as null.
            shared->found = error == 0 ? found : nullptr;
        }).detach();
    }

    // Not yet: nullopt. Done: the addresses (the caller owns them), or null when the name was not
    // found.
    std::optional<addrinfo*> Take() {
        std::lock_guard lock(_shared->mutex);
        if (!_shared->done)
            return std::nullopt;
        // Taking the list out leaves null behind, so ~Shared does not free what the caller now
        // owns.
        return std::exchange(_shared->found, nullptr);
    }

private:
    // Owned jointly by the lookup thread and the NameLookup. The destructor frees a list that
    // nobody took, as happens when the GET times out before the resolver answers.
    struct Shared {
        std::mutex mutex;
        bool done = false;
        addrinfo* found = nullptr;
        ~Shared() {
            if (found)
                ::freeaddrinfo(found);
        }
    };
    std::shared_ptr<Shared> _shared;
};

// "name", "name:port", "[v6]" or "[v6]:port" → name and port (80 when none).
std::pair<std::string, std::string> SplitHost(const std::string& host) {
    // "[::1]:8080" has its bracket closed at index 4, which gives "::1" and "8080"; the brackets
    // keep the address's own colons apart from the one before the port.
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        const std::string rest = host.substr(close + 1);
        return {host.substr(1, close - 1), rest.starts_with(':') ? rest.substr(1) : "80"};
    }
    const size_t colon = host.find(':');
    if (colon == std::string::npos)
        return {host, "80"};
    return {host.substr(0, colon), host.substr(colon + 1)};
}

} // namespace

// One GET from request to result. Apart from its construction in Fetch, it is driven by the
// fetcher's thread, so its fields need no lock of their own.
class HttpFetcher::Exchange {
public:
    // The deadline starts here, in the caller's Fetch, so time spent waiting in the queue counts
    // against the timeout too.
    Exchange(HttpGetRequest request, Done done)
        : _request(std::move(request)), _done(std::move(done)), _reader(_request.maxBody),
          _deadline(Clock::now() + _request.timeout) {}

    ~Exchange() { CloseSocket(); }

    // Run calls this with its mutex held, so it must neither block nor call `done`: numeric
    // addresses connect without blocking, names go to a lookup thread, and a failure is only
    // recorded by Finish for a later Deliver.
    void Start() {
        const auto [name, port] = SplitHost(_request.host);
        sockaddr_storage address{};
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        uint16_t portNumber = 0;
        const auto parsed = std::from_chars(port.data(), port.data() + port.size(), portNumber);
        // The port must be a whole number from 1 to 65535: "70000" overflows the uint16_t and sets
        // ec, "80x" stops before the end of the text, and an empty port does not parse.
        if (parsed.ec != std::errc() || parsed.ptr != port.data() + port.size() || portNumber == 0)
            Finish(HttpGetError::NoConnection);
        else if (inet_pton(AF_INET, name.c_str(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(portNumber);
            if (!Connect(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in)))
                Finish(HttpGetError::NoConnection);
        } else if (inet_pton(AF_INET6, name.c_str(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(portNumber);
            if (!Connect(reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in6)))
                Finish(HttpGetError::NoConnection);
        } else {
            try {
                _lookup = std::make_unique<NameLookup>(name, port);
            } catch (const std::system_error&) {
                Finish(HttpGetError::NoConnection);
            }
        }
    }

    // Follows the name lookup and the deadline.
    void Check(Clock::time_point now) {
        if (_finished)
            return;
        // Take hands the list over once, so the lookup is dropped right after; resolving() then
        // turns false and the loop stops its short polling.
        if (_lookup) {
            if (const std::optional<addrinfo*> found = _lookup->Take()) {
                _lookup.reset();
                if (*found) {
                    // The list has to outlive the attempts, because _nextAddress walks through its
                    // nodes.
                    _addresses.reset(*found);
                    _nextAddress = _addresses.get();
                    ConnectToNextAddress();
                } else {
                    Finish(HttpGetError::NoConnection);
                }
            }
        }
        // Checked after the lookup, since connecting to the addresses found may already have
        // finished the GET, and that outcome must not be overwritten with TimedOut.
        if (!_finished && now >= _deadline)
            Finish(HttpGetError::TimedOut);
    }

    int socket() const { return _socket; }
    // Waits for writability while connecting as well, as that is how a non-blocking connect
    // signals that it has ended, well or badly.
    short Events() const {
        return _phase == Phase::Connecting || _phase == Phase::Sending ? POLLOUT
               : _phase == Phase::Receiving                            ? POLLIN
                                                                       : 0;
    }

    void OnReady(short revents) {
        if (_finished || revents == 0)
            return;
        if (_phase == Phase::Connecting) {
            int error = 0;
            socklen_t length = sizeof error;
            // Writability alone does not mean success; SO_ERROR holds the outcome of the connect.
            // On failure the next address is tried, and for a numeric address there is none, so
            // the GET ends with NoConnection.
            if (getsockopt(_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                CloseSocket();
                ConnectToNextAddress();
                return;
            }
            _phase = Phase::Sending;
        }
        // A connection just established falls through to here and sends at once, without another
        // round of poll.
        if (_phase == Phase::Sending) {
            Send();
            return;
        }
        if (_phase == Phase::Receiving)
            Receive();
    }

    bool finished() const { return _finished; }
    bool resolving() const { return _lookup != nullptr; }
    Clock::time_point deadline() const { return _deadline; }
    // Called by Run once the GET is finished, just before the Exchange is erased; the result is
    // moved out, so it can be delivered only once.
    void Deliver() {
        if (_done)
            _done(std::move(_result));
    }

private:
    // Starting also covers a running lookup and a closed socket: Events() is 0 then, so nothing is
    // polled.
    enum class Phase { Starting, Connecting, Sending, Receiving };

    // A name's addresses are tried in turn ("localhost" may be ::1 first, with the portal on
    // 127.0.0.1 alone); none left: no connection.
    void ConnectToNextAddress() {
        while (_nextAddress) {
            const addrinfo* address = _nextAddress;
            // Advanced before the attempt, so that a connect failing later, in OnReady, carries on
            // with the following address. All attempts share the one deadline.
            _nextAddress = address->ai_next;
            if (Connect(address->ai_addr, address->ai_addrlen))
                return;
        }
        Finish(HttpGetError::NoConnection);
    }

    // False when the connection failed at once (the socket is closed again).
    bool Connect(const sockaddr* address, socklen_t length) {
        _socket = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (_socket < 0)
            return false;
        // Built again for each address tried. _sentBytes is still 0 at that point, because a
        // failure after sending has begun ends the GET instead of moving to another address.
        _outgoing = "GET " + _request.path + " HTTP/1.1\r\nHost: " + _request.host + "\r\n";
        if (!_request.authorization.empty())
            _outgoing += "Authorization: " + _request.authorization + "\r\n";
        _outgoing += "Accept: application/json\r\nConnection: close\r\n\r\n";
        if (::connect(_socket, address, length) == 0)
            _phase = Phase::Sending;
        else if (errno == EINPROGRESS)
            _phase = Phase::Connecting;
        else
            CloseSocket();
        // CloseSocket has set _socket to -1 if the connect failed at once, so this is true for
        // both the connected and the pending case.
        return _socket >= 0;
    }

    void Send() {
        // May take only part of the request: with 100 of 300 bytes sent, _sentBytes is 100 and the
        // next call continues from there. MSG_NOSIGNAL turns a connection closed by the peer into
        // an error return instead of a SIGPIPE, which would by default end the process.
        const ssize_t sent =
            ::send(_socket, _outgoing.data() + _sentBytes, _outgoing.size() - _sentBytes, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Finish(HttpGetError::NoConnection);
            return;
        }
        _sentBytes += static_cast<size_t>(sent);
        if (_sentBytes == _outgoing.size())
            _phase = Phase::Receiving;
    }

    void Receive() {
        char buffer[kReadSize];
        // One read per wake-up keeps a long response from holding up the other GETs; poll reports
        // the socket again while bytes remain.
        const ssize_t received = ::recv(_socket, buffer, sizeof buffer, 0);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // An end of the connection goes to the reader as well, since only it knows whether the
        // body was complete by then.
        const HttpResponseReader::State state =
            received > 0 ? _reader.Feed({buffer, static_cast<size_t>(received)}) : _reader.Close();
        switch (state) {
        case HttpResponseReader::State::Reading:
            return;
        case HttpResponseReader::State::Done:
            Finish(HttpGetError::None);
            return;
        case HttpResponseReader::State::Malformed:
            Finish(HttpGetError::NotHttp);
            return;
        case HttpResponseReader::State::TooLarge:
            Finish(HttpGetError::TooLarge);
            return;
        }
    }

    // Records the outcome and closes the socket, but does not call `done`; Run does that on its
    // next pass. The body is copied only on success, the status whenever the reader got one.
    void Finish(HttpGetError error) {
        _finished = true;
        _result.error = error;
        _result.status = _reader.status();
        if (error == HttpGetError::None)
            _result.body = _reader.body();
        CloseSocket();
    }

    void CloseSocket() {
        if (_socket >= 0)
            ::close(_socket);
        // Resetting to -1 makes a second call harmless, as when the destructor follows Finish.
        _socket = -1;
        _phase = Phase::Starting;
    }

    // Declared ahead of _reader and _deadline, which are initialised from it.
    HttpGetRequest _request;
    Done _done;
    HttpResponseReader _reader;
    const Clock::time_point _deadline;
    std::unique_ptr<NameLookup> _lookup;
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> _addresses{nullptr, &freeaddrinfo};
    const addrinfo* _nextAddress = nullptr;
    int _socket = -1;
    Phase _phase = Phase::Starting;
    std::string _outgoing;
    size_t _sentBytes = 0;
    bool _finished = false;
    HttpGetResult _result;
};

// The eventfd must exist before the thread starts, because Run polls it; _thread is declared last
// for that reason.
HttpFetcher::HttpFetcher() : _wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), _thread([this] { Run(); }) {}

HttpFetcher::~HttpFetcher() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Run may be asleep in poll with no time limit, and only looks at _stopping at the top of its
    // loop. The descriptor is closed after the join, when the thread can no longer use it.
    Wake();
    _thread.join();
    if (_wake >= 0)
        ::close(_wake);
}

void HttpFetcher::Fetch(HttpGetRequest request, Done done) {
    {
        std::lock_guard lock(_mutex);
        _submitted.push_back(std::make_unique<Exchange>(std::move(request), std::move(done)));
    }
    Wake();
}

// Adds one to the eventfd's counter. Several wakes before Run reads it merge into one, which is
// enough because Run takes the whole queue each time.
void HttpFetcher::Wake() {
    const uint64_t one = 1;
    (void)!::write(_wake, &one, sizeof one);
}

void HttpFetcher::Run() {
    std::vector<std::unique_ptr<Exchange>> active;
    std::vector<pollfd> ready;
    std::vector<Exchange*> polled;
    while (true) {
        {
            std::lock_guard lock(_mutex);
            if (_stopping)
                return;
            for (auto& exchange : _submitted) {
                exchange->Start();
                active.push_back(std::move(exchange));
            }
            _submitted.clear();
        }
        const Clock::time_point now = Clock::now();
        for (auto& exchange : active)
            exchange->Check(now);
        // Delivered outside the lock: `done` may call Fetch.
        std::erase_if(active, [](const std::unique_ptr<Exchange>& exchange) {
            if (!exchange->finished())
                return false;
            exchange->Deliver();
            return true;
        });

        // `ready` and `polled` run in parallel: entry 0 is the eventfd with no Exchange, and entry
        // i belongs to polled[i]. `active` does not change until the events are handled, so the
        // raw pointers stay valid.
        ready.assign(1, pollfd{_wake, POLLIN, 0});
        polled.assign(1, nullptr);
        // With no GET active this stays at -1, and poll sleeps until a Wake.
        int timeout = -1;
        for (auto& exchange : active) {
            if (exchange->socket() >= 0 && exchange->Events() != 0) {
                ready.push_back(pollfd{exchange->socket(), exchange->Events(), 0});
                polled.push_back(exchange.get());
            }
            // Rounded up, so poll does not return just short of the deadline: with 1.2 ms left it
            // waits 2 ms, where 1 ms would cost another pass. The shortest wait wins, so 1500 ms
            // left on one GET and a lookup on another give 20 ms.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(exchange->deadline() - now);
            if (exchange->resolving())
                wait = std::min<std::chrono::milliseconds>(wait, kLookupPoll);
            const int milliseconds = static_cast<int>(std::max<std::int64_t>(wait.count(), 0));
            timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
        }
        // After an interrupted poll the loop goes on; revents are still zero, and OnReady ignores
        // those.
        if (::poll(ready.data(), ready.size(), timeout) < 0 && errno != EINTR)
            return;
        if (ready[0].revents & POLLIN) {
            // Reading resets the counter to zero; otherwise the next poll would return
            // immediately. A Fetch made before this read is still picked up, as its queue entry
            // was added before its wake.
            uint64_t count = 0;
            (void)!::read(_wake, &count, sizeof count);
        }
        for (size_t i = 1; i < ready.size(); ++i)
            polled[i]->OnReady(ready[i].revents);
    }
}

} // namespace orvane
