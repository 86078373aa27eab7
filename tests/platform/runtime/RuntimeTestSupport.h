#pragma once

#include "platform/runtime/FrameLoop.h"

#include <string>
#include <vector>

namespace orvane::testing {

// A scene driven by a manual clock: each Frame advances time exactly, then steps the loop.
struct ManualWorld {
    // The queue outlives the scene: worker threads of components still post into it while the
    // scene tears them down.
    MainThreadQueue queue;
    ManualClock clock;
    Scene scene;
    FrameLoop loop{scene, clock, queue};

    // Runs one frame `seconds` after the previous one (the very first frame is time 0).
    void Frame(double seconds = 0.02) {
        if (_stepped)
            clock.AdvanceSeconds(seconds);
        _stepped = true;
        loop.Step();
    }
    void Frames(int count, double seconds = 0.02) {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }

private:
    bool _stepped = false;
};

// Records its lifecycle calls as "name.Hook" into a shared journal. Declare the journal before the
// world: the scene's teardown still writes OnDisable and OnDestroy to it.
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& journal, std::string label)
        : _journal(&journal), _label(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { _journal->push_back(_label + "." + hook); }

    std::vector<std::string>* _journal;
    std::string _label;
};

} // namespace orvane::testing
