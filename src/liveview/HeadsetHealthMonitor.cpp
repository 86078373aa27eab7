/*
 * Keeps the last known health of each listed address and pushes changes to the list's buttons. A
 * coroutine calls PollAll, Poll starts a fetch, and the result is posted to the main-thread queue,
 * where OnAnswer records it and ShowOnButtons displays it. OnListChanged decides which addresses
 * have a record; an answer for an address without one is dropped, so it has to run before polling
 * can show anything.
 */
#include "liveview/HeadsetHealthMonitor.h"

#include "liveview/DevicePortalAddress.h"
#include "liveview/HeadsetHealthView.h"
#include "liveview/HololenseButtonBehaviour.h"
#include "liveview/HololenseManager.h"
#include "platform/net/HttpFetcher.h"
#include "platform/runtime/MainThreadQueue.h"

namespace orvane {

HeadsetHealthMonitor::HeadsetHealthMonitor(MainThreadQueue& queue, DevicePortalCredentials credentials)
    : _queue(queue), _credentials(std::move(credentials)) {}

HeadsetHealthMonitor::~HeadsetHealthMonitor() = default;

void HeadsetHealthMonitor::OnEnable() {
    _polling = StartCoroutine(PollEvery());
}

// Stops new rounds only: an answer already under way is still recorded when it arrives.
void HeadsetHealthMonitor::OnDisable() {
    StopCoroutine(_polling);
}

void HeadsetHealthMonitor::OnDestroy() {
    _fetcher.reset(); // no answer is delivered after this
}

Routine HeadsetHealthMonitor::PollEvery() {
    while (true) {
        PollAll();
        co_await WaitForSeconds{kPollSeconds};
    }
}

void HeadsetHealthMonitor::PollAll() {
    const HololenseManager* manager = GetComponent<HololenseManager>();
    if (!manager)
        return;
    for (const Ref<GameObject>& entry : manager->hololensButtons())
        if (entry)
            if (const auto* button = entry->GetComponent<HololenseButtonBehaviour>())
                Poll(button->myIP);
}

void HeadsetHealthMonitor::OnListChanged() {
    const HololenseManager* manager = GetComponent<HololenseManager>();
    if (!manager)
        return;
    std::unordered_map<std::string, HeadsetHealth> listed;
    for (const Ref<GameObject>& entry : manager->hololensButtons()) {
        const auto* button = entry ? entry->GetComponent<HololenseButtonBehaviour>() : nullptr;
        if (!button)
            continue;
        // Known health is carried over, so a rebuilt list does not fall back to Unchecked.
        // Addresses no longer listed lose their record, and buttons sharing an address share one.
        const auto known = _health.find(button->myIP);
        listed.emplace(button->myIP, known == _health.end() ? HeadsetHealth{} : known->second);
    }
    _health = std::move(listed);
    // Poll can reach OnAnswer directly for a bad address. That only assigns to an existing record
    // and never inserts or erases, so this loop's iterators stay valid.
    for (const auto& [host, health] : _health) {
        ShowOnButtons(host);
        if (health.reach == HeadsetReach::Unchecked && isActiveAndEnabled())
            Poll(host);
    }
}

HeadsetHealth HeadsetHealthMonitor::HealthOf(const std::string& host) const {
    const auto found = _health.find(host);
    return found == _health.end() ? HeadsetHealth{} : found->second;
}

void HeadsetHealthMonitor::Poll(const std::string& host) {
    if (_underWay.contains(host))
        return;
    if (!DevicePortalAddress::IsHostWithOptionalPort(host)) {
        OnAnswer(host, {HeadsetReach::BadAddress, std::nullopt});
        return;
    }
    if (!_fetcher) {
        _fetcher = std::make_unique<HttpFetcher>();
        _authorization = DevicePortalAddress::BasicAuthorization(_credentials);
    }
    // Marked before the fetch starts, so a poll that comes before the answer returns early.
    _underWay.insert(host);
    HttpGetRequest request{host, std::string(DevicePortalAddress::kBatteryPath), _authorization, kMaxAnswer,
                           kTimeout};
    _fetcher->Fetch(std::move(request),
                    [self = Ref<HeadsetHealthMonitor>(this), host, &queue = _queue](HttpGetResult result) {
                        // The answer is parsed before posting; the monitor's own state is touched
                        // only inside the posted call, once `self` is found alive.
                        queue.Post([self, host, health = HeadsetHealth::FromAnswer(result)] {
                            if (self) {
                                // Cleared even if the address has left the list; otherwise it
                                // could never be polled again after coming back.
                                self->_underWay.erase(host);
                                self->OnAnswer(host, health);
                            }
                        });
                    });
}

void HeadsetHealthMonitor::OnAnswer(const std::string& host, HeadsetHealth health) {
    const auto record = _health.find(host);
    // An unchanged answer stops here, so the buttons are not walked for it.
    if (record == _health.end() || record->second == health)
        return;
    record->second = health;
    ShowOnButtons(host);
}

void HeadsetHealthMonitor::ShowOnButtons(const std::string& host) {
    const HololenseManager* manager = GetComponent<HololenseManager>();
    if (!manager)
        return;
    const HeadsetHealth health = HealthOf(host);
    for (const Ref<GameObject>& entry : manager->hololensButtons()) {
        if (!entry)
            continue;
        const auto* button = entry->GetComponent<HololenseButtonBehaviour>();
        auto* view = entry->GetComponent<HeadsetHealthView>();
        if (button && view && button->myIP == host && !(view->shown() == health))
            view->Show(health);
    }
}

} // namespace orvane
