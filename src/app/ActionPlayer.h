#pragma once

#include "app/ActionScript.h"
#include "platform/runtime/Component.h"

#include <functional>
#include <vector>

namespace orvane {

// Performs a run's scripted actions at their times (scene time since start): presses a button by
// its path as an operator's tap would, holds or releases a press-and-hold control, dumps the scene
// to a file, or asks the program to quit. A press on an object that is missing, inactive or not an
// interactable button is an error line, not a failure of the run.
class ActionPlayer final : public Component {
public:
    std::vector<ScriptedAction> actions;
    std::function<void()> onQuit;

    void Update() override;

private:
    void Perform(const ScriptedAction& action);
    size_t _next = 0;
};

} // namespace orvane
