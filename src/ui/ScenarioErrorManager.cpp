/*
 * Logs the child count once, then sets the message's visibility from the current count every
 * frame.
 */
#include "ui/ScenarioErrorManager.h"

#include "platform/device/Log.h"

namespace orvane {

void ScenarioErrorManager::Start() {
    log::Debug("{}", gameObject().childCount());
}

void ScenarioErrorManager::Update() {
    ScenarioErrorMessage->SetActive(gameObject().childCount() < 2);
}

} // namespace orvane
