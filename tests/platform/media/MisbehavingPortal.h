#pragma once

#include "LoopingClip.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

// A headset device portal that breaks its stream in one set way, for the player's fault tests. It
// listens on 127.0.0.1 at a free port and takes one connection at a time on its own thread. A
// request without an Authorization header gets the 401 challenge a real portal gives; one with it
// (any credentials) gets the fault:
//
//   StallAfterHeaders: "200 OK" and the headers, then nothing; the connection stays open.
//   StallInHeader:     "200 OK", then the first half of the clip's header; the connection stays open.
//   CutMidFragment:    the clip's header and first second of fragments, then half of the next
//                      fragment, and the connection closes.
//   StallMidFragment:  as CutMidFragment, but the connection stays open.
//   Garbage:           "200 OK", then 1 MiB of text that is no MP4 (an HTML page, over and over);
//                      the connection stays open.
//   CorruptFragments:  the clip's header, then its fragments over and over for 3 s, as fast as the
//                      player reads them, every 16th byte of each fragment's media data inverted;
//                      then the connection closes.
//   Redirect:          "302 Found" to `detail`, an address.
//   HlsPlaylist:       "200 OK" and an HLS playlist whose one segment is `detail`, an address.
//   File:              "200 OK" and the bytes of the file `detail` names (an FLV video, a stream
//                      made for the test); the connection stays open.
//
// The destructor stops and joins within about 50 ms.
//
//   MisbehavingPortal portal(PortalFault::Garbage, clip);
//   player.SetSourcePath("http://user:pw@127.0.0.1:" + std::to_string(portal.Port()) + "/x.mp4");
namespace orvane::test {

enum class PortalFault {
    StallAfterHeaders,
    StallInHeader,
    CutMidFragment,
    StallMidFragment,
    Garbage,
    CorruptFragments,
    Redirect,
    HlsPlaylist,
    File
};

std::string_view PortalFaultName(PortalFault fault);

class MisbehavingPortal {
public:
    // `clip` must outlive the portal. `detail` is what some faults need (see above).
    MisbehavingPortal(PortalFault fault, const LoopingClip& clip, std::string detail = {});
    ~MisbehavingPortal();
    MisbehavingPortal(const MisbehavingPortal&) = delete;
    MisbehavingPortal& operator=(const MisbehavingPortal&) = delete;

    // The listening port, or -1 when the socket could not be made.
    int Port() const { return _port; }
    // How many requests with credentials got the fault so far.
    int FaultsServed() const { return _faultsServed; }

private:
    void Serve();
    void Answer(int connection);
    // Sends all of `bytes`; false once the peer is gone or the portal stops.
    bool SendAll(int connection, std::string_view bytes) const;
    // Keeps the connection open, sending nothing, until the peer closes it or the portal stops.
    void HoldOpen(int connection) const;

    const PortalFault _fault;
    const LoopingClip& _clip;
    const std::string _detail;
    int _listener = -1;
    int _port = -1;
    std::atomic<bool> _stop{false};
    std::atomic<int> _faultsServed{0};
    std::thread _thread;
};

// Stands for another host: listens on `address` (a loopback address other than the portal's, e.g.
// 127.0.0.2) at a free port, and counts the connections it accepts, closing each at once.
class ConnectionCounter {
public:
    explicit ConnectionCounter(const char* address);
    ~ConnectionCounter();
    ConnectionCounter(const ConnectionCounter&) = delete;
    ConnectionCounter& operator=(const ConnectionCounter&) = delete;

    // "http://ADDRESS:PORT" + path; the port is -1 when the socket could not be made.
    std::string Url(std::string_view path) const;
    int Port() const { return _port; }
    int Connections() const { return _connections; }

private:
    const std::string _address;
    int _listener = -1;
    int _port = -1;
    std::atomic<bool> _stop{false};
    std::atomic<int> _connections{0};
    std::thread _thread;
};

} // namespace orvane::test
