#pragma once

#include "liveview/DevicePortalCredentials.h"
#include "liveview/HeadsetHealth.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvane {

class HttpFetcher;
class MainThreadQueue;

// Polls the device portal of every headset on the list's buttons every 5 s, while its object is
// switched on: GET /api/power/battery with the portal login of the stream addresses, 2 s for the
// whole exchange, a body of at most 16 KiB. Each answer sets the health of every button with that
// address (HeadsetHealthView), so a headset that stops answering shows it by the next poll's
// timeout: within 7 s. An address that is not a host with an optional port is never asked.
//
// The GETs run on a thread of their own (HttpFetcher), their answers come back through the
// MainThreadQueue; at most one GET per address is under way, and a poll due while one still is
// skips that address. Sits on the object of the HololenseManager, which tells it when the list
// changed (OnListChanged): the buttons of a new list show what is known at once, and a new address
// is asked at once. Main thread, but for the fetcher's own thread.
//
//   headsetList.AddComponent<HeadsetHealthMonitor>(queue, SideLoadController::Credentials());
class HeadsetHealthMonitor final : public Component {
public:
    static constexpr double kPollSeconds = 5;
    static constexpr std::chrono::milliseconds kTimeout{2000};
    static constexpr size_t kMaxAnswer = 16 * 1024;

    HeadsetHealthMonitor(MainThreadQueue& queue, DevicePortalCredentials credentials);
    ~HeadsetHealthMonitor() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnListChanged();
    // What the last answer from `host` said; Unchecked before one.
    HeadsetHealth HealthOf(const std::string& host) const;

private:
    Routine PollEvery();
    void PollAll();
    void Poll(const std::string& host);
    void OnAnswer(const std::string& host, HeadsetHealth health);
    void ShowOnButtons(const std::string& host);

    MainThreadQueue& _queue;
    const DevicePortalCredentials _credentials;
    std::string _authorization; // made on first use, when its secrets are registered
    std::unique_ptr<HttpFetcher> _fetcher;
    RoutineHandle _polling;
    std::unordered_map<std::string, HeadsetHealth> _health;
    std::unordered_set<std::string> _underWay;
};

} // namespace orvane
