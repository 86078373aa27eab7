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
    StreamCursor(const LoopingClip& clip, std::optional<double> pieceSeconds, const PortalSilence& silence)
        : _clip(clip), _pieceSeconds(pieceSeconds), _silence(silence) {}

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
        if (!stop.WaitUntil(due) || !_silence.WaitWhileSilent(stop))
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
    const PortalSilence& _silence;
    bool _started = false;
    std::chrono::steady_clock::time_point _start;
    std::uint64_t _loop = 0;
    size_t _index = 0;
    std::vector<std::uint8_t> _buffer;
};

} // namespace

HeadsetPortal::HeadsetPortal(const StreamClips& clips, const BasicAuth* auth, StopSignal& stop,
                             const PortalSilence& silence, const PortalOptions& options)
    : _clips(clips), _auth(auth), _stop(stop), _silence(silence), _fragmentSeconds(options.fragmentSeconds),
      _battery(options.batteryStartPercent) {
    // A silent headset takes the connection and never answers; the request is served once it
    // answers again (its client has long given up by then).
    _server.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        return _silence.WaitWhileSilent(_stop) ? httplib::Server::HandlerResponse::Unhandled
                                               : httplib::Server::HandlerResponse::Handled;
    });
    _server.Get("/api/power/battery", [this](const httplib::Request& request, httplib::Response& response) {
        Battery(request, response);
    });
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

bool HeadsetPortal::Admit(const httplib::Request& request, httplib::Response& response,
                          std::string_view what) const {
    if (!_auth || _auth->Accepts(request.get_header_value("Authorization")))
        return true;
    // A client sends its credentials only after this challenge; a missing header is normal.
    if (request.has_header("Authorization"))
        log::Warning("headset-sim: {}:{}: wrong credentials for {}", request.remote_addr, request.remote_port,
                     what);
    response.status = 401;
    // No body: the HTTP library would answer a "Range: bytes=0-" with a Content-Range for it,
    // and FFmpeg would take the stream that follows for a seekable file.
    response.set_header("WWW-Authenticate", std::string(BasicAuth::kChallenge));
    return false;
}

void HeadsetPortal::Battery(const httplib::Request& request, httplib::Response& response) {
    if (!Admit(request, response, "the battery"))
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    response.set_content(SimulatedBattery::Json(_battery.At(seconds)), "application/json");
}

void HeadsetPortal::Stream(const httplib::Request& request, httplib::Response& response) {
    std::string name = request.matches[1].str() + ".mp4";
    if (!Admit(request, response, name))
        return;
    log::Debug("headset-sim: {}:{}: streaming {}", request.remote_addr, request.remote_port, name);
    const LoopingClip& clip = name == "live_med.mp4" ? _clips.medium : _clips.low;
    auto cursor = std::make_shared<StreamCursor>(clip, _fragmentSeconds, _silence);
    // A live stream has no byte ranges: answer 200 even to "Range: bytes=0-", as a headset does, so
    // players do not take it for a seekable file.
    response.status = 200;
    response.set_chunked_content_provider(
        "video/mp4",
        [cursor, &stop = _stop](size_t, httplib::DataSink& sink) { return cursor->SendNext(sink, stop); });
}

} // namespace orvane
