#include "HeadsetPortal.h"

#include "platform/device/Log.h"

#include <memory>
#include <thread>
#include <vector>

namespace orvane {
namespace {

// Where one viewer's endless stream stands.
class StreamCursor {
public:
    explicit StreamCursor(const LoopingClip& clip) : _clip(clip) {}

    // Writes the next piece once it is due; false ends the response (viewer gone or stopping).
    bool SendNext(httplib::DataSink& sink, StopSignal& stop) {
        if (!_started) {
            _started = true;
            _start = std::chrono::steady_clock::now();
            return sink.write(reinterpret_cast<const char*>(_clip.Header().data()), _clip.Header().size());
        }
        auto due = _start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(_clip.FragmentStart(_loop, _index)));
        if (!stop.WaitUntil(due))
            return false;
        _clip.WriteFragment(_loop, _index, _buffer);
        if (++_index == _clip.FragmentCount()) {
            _index = 0;
            ++_loop;
        }
        return sink.write(reinterpret_cast<const char*>(_buffer.data()), _buffer.size());
    }

private:
    const LoopingClip& _clip;
    bool _started = false;
    std::chrono::steady_clock::time_point _start;
    std::uint64_t _loop = 0;
    size_t _index = 0;
    std::vector<std::uint8_t> _buffer;
};

} // namespace

HeadsetPortal::HeadsetPortal(const StreamClips& clips, const BasicAuth* auth, StopSignal& stop)
    : _clips(clips), _auth(auth), _stop(stop) {
    _server.Get(
        R"(/api/holographic/stream/(live_med|live_low)\.mp4)",
        [this](const httplib::Request& request, httplib::Response& response) { Stream(request, response); });
}

int HeadsetPortal::Bind(const ListenAddress& address) {
    if (address.port == 0)
        return _server.bind_to_any_port(address.host);
    return _server.bind_to_port(address.host.c_str(), address.port) ? address.port : -1;
}

void HeadsetPortal::Serve() {
    _server.listen_after_bind();
    _served = true;
}

void HeadsetPortal::Stop() {
    // A stop that comes before the accept loop is running would be lost: repeat until Serve returns.
    while (!_served) {
        _server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void HeadsetPortal::Stream(const httplib::Request& request, httplib::Response& response) {
    std::string name = request.matches[1].str() + ".mp4";
    if (_auth && !_auth->Accepts(request.get_header_value("Authorization"))) {
        // A client sends its credentials only after this challenge; a missing header is normal.
        if (request.has_header("Authorization"))
            log::Warning("headset-sim: {}:{}: wrong credentials for {}", request.remote_addr,
                         request.remote_port, name);
        response.status = 401;
        // No body: the HTTP library would answer a "Range: bytes=0-" with a Content-Range for it,
        // and FFmpeg would take the stream that follows for a seekable file.
        response.set_header("WWW-Authenticate", std::string(BasicAuth::kChallenge));
        return;
    }
    log::Debug("headset-sim: {}:{}: streaming {}", request.remote_addr, request.remote_port, name);
    const LoopingClip& clip = name == "live_med.mp4" ? _clips.medium : _clips.low;
    auto cursor = std::make_shared<StreamCursor>(clip);
    // A live stream has no byte ranges: answer 200 even to "Range: bytes=0-", as a headset does, so
    // players do not take it for a seekable file.
    response.status = 200;
    response.set_chunked_content_provider(
        "video/mp4",
        [cursor, &stop = _stop](size_t, httplib::DataSink& sink) { return cursor->SendNext(sink, stop); });
}

} // namespace orvane
