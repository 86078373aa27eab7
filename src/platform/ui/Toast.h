#pragma once

#include "platform/runtime/Clock.h"
#include "platform/runtime/Component.h"

#include <deque>
#include <string>

namespace orvane {

class Scene;

// The widget kit's short notices. Notices queue up and show one at a time, each for its duration
// of scene time; the next one begins the moment the previous one ends. A notice whose text is
// already queued (showing or waiting) is not queued again, so the queue holds each text once. The
// renderer draws `Current()` in the kit's look.
//
//   Toast::Show(scene(), "Select a Hololens");
class Toast final : public Component {
public:
    static constexpr float kDefaultDuration = 2.0f;

    struct Notice {
        std::string text;
        float duration = kDefaultDuration;
    };

    // Queues a notice on the scene's toast service (made on first use).
    static void Show(Scene& scene, std::string text, float duration = kDefaultDuration);
    static Toast& Of(Scene& scene);

    void Enqueue(std::string text, float duration = kDefaultDuration);
    // The notice on screen now, or null.
    const Notice* Current() const;
    size_t queuedCount() const { return _queue.size(); }

    // Drops the notices whose time is over.
    void Update() override;

private:
    std::deque<Notice> _queue;
    Duration _currentSince{0}; // scene time at which the front notice began
};

} // namespace orvane
