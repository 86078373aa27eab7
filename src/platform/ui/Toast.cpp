/*
 * Keeps a first-in, first-out queue of notices timed by the scene clock, where Enqueue starts the
 * timing and Update carries it from one notice to the next.
 */
#include "platform/ui/Toast.h"

#include "platform/ui/SceneService.h"
#include "platform/ui/UiTime.h"

#include <algorithm>
#include <stdexcept>

namespace orvane {

Toast& Toast::Of(Scene& scene) {
    return SceneService<Toast>(scene);
}

void Toast::Show(Scene& scene, std::string text, float duration) {
    Of(scene).Enqueue(std::move(text), duration);
}

void Toast::Enqueue(std::string text, float duration) {
    // Written as a negation so that NaN is rejected too.
    if (!(duration >= 0))
        throw std::invalid_argument("a toast's duration must be zero or more seconds");
    // A control pressed again and again would otherwise queue its notice without end.
    if (std::any_of(_queue.begin(), _queue.end(), [&](const Notice& queued) { return queued.text == text; }))
        return;
    // Must run before the push, while an empty queue still shows that this notice goes first.
    if (_queue.empty())
        _currentSince = scene().now();
    _queue.push_back({std::move(text), duration});
}

const Toast::Notice* Toast::Current() const {
    return _queue.empty() ? nullptr : &_queue.front();
}

void Toast::Update() {
    const Duration now = scene().now();
    while (!_queue.empty() && now - _currentSince >= DurationFromSeconds(_queue.front().duration)) {
        // Advances by the duration, not to now, so a late frame delays nothing: two 2 s notices
        // begun at 0 are both gone at 4.5 s.
        _currentSince += DurationFromSeconds(_queue.front().duration);
        _queue.pop_front();
    }
}

} // namespace orvane
