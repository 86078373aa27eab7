/*
 * Walks the action list with one cursor that only moves forward, so each action is performed at
 * most once and the list has to be in time order already, as ParseActionScript returns it. Update
 * hands the actions that have come due to Perform, which looks up the target in the scene. A
 * failed action is logged with its script line and the ones after it still run.
 */
#include "app/ActionPlayer.h"

#include "app/SceneDump.h"
#include "platform/device/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldTrigger.h"

namespace orvane {

void ActionPlayer::Update() {
    // Several actions can fall due in one frame: at scene time 2.0, those at 1.5 and 2.0 both run
    // and one at 2.5 waits.
    while (_next < actions.size() && actions[_next].at <= scene().time())
        Perform(actions[_next++]);
    if (_next < actions.size())
        RequestFrameAt(actions[_next].at);
}

void ActionPlayer::Perform(const ScriptedAction& action) {
    switch (action.kind) {
    case ScriptedAction::Kind::Press: {
        // Inactive objects are found too, so a button that refuses the press is logged differently
        // from a missing one.
        GameObject* object = scene().FindIncludingInactive(action.argument);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button)
            log::Error("actions line {}: no button at {}", action.line, action.argument);
        else if (!button->Press())
            log::Error("actions line {}: the button at {} cannot be pressed now", action.line,
                       action.argument);
        else
            log::Debug("actions line {}: pressed {}", action.line, action.argument);
        break;
    }
    case ScriptedAction::Kind::Hold:
    case ScriptedAction::Kind::Release: {
        GameObject* object = scene().FindIncludingInactive(action.argument);
        HoldTrigger* control = object ? object->GetComponent<HoldTrigger>() : nullptr;
        if (!control)
            log::Error("actions line {}: no press-and-hold control at {}", action.line, action.argument);
        else if (action.kind == ScriptedAction::Kind::Release)
            control->Release();
        else if (!control->Hold())
            log::Error("actions line {}: the control at {} cannot be held now", action.line, action.argument);
        break;
    }
    case ScriptedAction::Kind::Dump: {
        std::string error;
        if (!SceneDump::WriteFile(scene(), action.argument, error))
            log::Error("actions line {}: {}", action.line, error);
        break;
    }
    case ScriptedAction::Kind::Quit:
        if (onQuit)
            onQuit();
        break;
    }
}

} // namespace orvane
