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
    StreamCursor(const LoopingClip& clip, std::optional<double> pieceSeconds)
        : _clip(clip), _pieceSeconds(pieceSeconds) {}

    // Writes the next piece once its last fragment is due; false ends the response (viewer gone or
    // stopping).
    bool SendNext(httplib::DataSink& sink, StopSignal& stop) {
        if (!_started) {
            _started = true;
            _start = std::chrono::steady_clock::now();
            return sink.write(reinterpret_cast<const char*>(_clip.Header().data()), _clip.Header().size());
        }
        const size_t end = _clip.PieceEnd(_index, _pieceSeconds);
        auto due = _start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(_clip.FragmentStart(_loop, end - 1)));
        if (!stop.WaitUntil(due))
            return false;
        for (; _index < end; ++_index) {
            _clip.WriteFragment(_loop, _index, _buffer);
            if (!sink.write(reinterpret_cast<const char*>(_buffer.data()), _buffer.size()))
                return false;
        }
        if (_index == _clip.FragmentCount()) {
            _index = 0;
            ++_loop;
        }
        return true;
    }

private:
    const LoopingClip& _clip;
    const std::optional<double> _pieceSeconds;
    bool _started = false;
    std::chrono::steady_clock::time_point _start;
    std::uint64_t _loop = 0;
    size_t _index = 0;
    std::vector<std::uint8_t> _buffer;
};

} // namespace

HeadsetPortal::HeadsetPortal(const StreamClips& clips, const BasicAuth* auth, StopSignal& stop,
                             std::optional<double> fragmentSeconds)
    : _clips(clips), _auth(auth), _stop(stop), _fragmentSeconds(fragmentSeconds) {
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
    auto cursor = std::make_shared<StreamCursor>(clip, _fragmentSeconds);
    // A live stream has no byte ranges: answer 200 even to "Range: bytes=0-", as a headset does, so
    // players do not take it for a seekable file.
    response.status = 200;
    response.set_chunked_content_provider(
        "video/mp4",
        [cursor, &stop = _stop](size_t, httplib::DataSink& sink) { return cursor->SendNext(sink, stop); });
}

} // namespace orvane
