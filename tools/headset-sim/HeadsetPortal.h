#pragma once

#include "BasicAuth.h"
#include "ListenAddress.h"
#include "LoopingClip.h"
#include "PortalSilence.h"
#include "SimulatedBattery.h"
#include "StopSignal.h"

#include <atomic>
#include <httplib.h>
#include <optional>

// One simulated headset's device portal on one address: GET
// /api/holographic/stream/live_med.mp4 and live_low.mp4 (any query) answer with an endless
// fragmented MP4 at real-time pace, and GET /api/power/battery with the battery's JSON, once the
// request carries the right basic-auth credentials; without them the answer is 401 with a Basic
// challenge, as a real portal gives. Without `auth` (nullptr) every request is served, as by a
// portal whose authentication is switched off. While `silence` says so, requests wait unanswered
// and streams send nothing, as when the headset is off the network.
//
// Each viewer gets its own stream from the clip's start, written one piece at a time into a
// chunked response, so memory stays bounded however long it runs: one piece per keyframe interval
// as a real portal sends, or pieces of `fragmentSeconds` (0: every frame alone), each written when
// its last frame is due. Stop() (any thread) ends every stream and makes Serve return.
//
//   HeadsetPortal portal(clips, &auth, stop, silence, {std::nullopt, 80});
//   int port = portal.Bind(address);   // -1 on failure
//   std::thread([&] { portal.Serve(); });
namespace orvane {

struct StreamClips {
    LoopingClip medium; // live_med.mp4
    LoopingClip low;    // live_low.mp4
};

struct PortalOptions {
    std::optional<double> fragmentSeconds; // the pieces of the streams; none: a keyframe interval
    double batteryStartPercent = 80;
};

class HeadsetPortal {
public:
    HeadsetPortal(const StreamClips& clips, const BasicAuth* auth, StopSignal& stop,
                  const PortalSilence& silence, const PortalOptions& options);

    // The bound port, or -1.
    int Bind(const ListenAddress& address);
    // Blocks until Stop.
    void Serve();
    // Only once Serve has been started on another thread; returns when it has returned.
    void Stop();

private:
    // False, with a 401 challenge in `response`, when the request lacks the login.
    bool Admit(const httplib::Request& request, httplib::Response& response, std::string_view what) const;
    void Stream(const httplib::Request& request, httplib::Response& response);
    void Battery(const httplib::Request& request, httplib::Response& response);

    const StreamClips& _clips;
    const BasicAuth* _auth; // nullptr: no login asked
    StopSignal& _stop;
    const PortalSilence& _silence;
    const std::optional<double> _fragmentSeconds;
    const SimulatedBattery _battery;
    const std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
    httplib::Server _server;
    std::atomic<bool> _served{false};
};

} // namespace orvane
