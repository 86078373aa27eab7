#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

#include <vector>

namespace orvane {

class GameObject;
class SessionRecorder;
class Text;

// The Session panel: the last events of the session, newest first, each with its time of day, so
// the instructor sees what was just done; opened and closed from the header (Toggle), closed by a
// tap beside it; its control begins a new session. It shows the recorder's events as they come
// while it is open. Main thread.
class SessionPanel final : public Component {
public:
    Ref<SessionRecorder> recorder;
    Ref<GameObject> panel;
    Ref<GameObject> backdrop;
    // One row a recent event, from the top: its time and its words.
    std::vector<Ref<Text>> times;
    std::vector<Ref<Text>> events;
    // Where the session's file is.
    Ref<Text> fileLabel;

    void Start() override;
    void Toggle();
    void NewSession();
    void Refresh();

    const MessageTable& Messages() const override;
    void VisitReferences(ReferenceVisitor& visit) override;
};

} // namespace orvane
