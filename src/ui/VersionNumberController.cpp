/*
 * Writes the version label once, at the start.
 */
#include "ui/VersionNumberController.h"

#include "platform/device/AppInfo.h"
#include "platform/ui/RequiredComponent.h"
#include "platform/ui/Text.h"

#include <string>

namespace orvane {

void VersionNumberController::Start() {
    // The explicit std::string gives + a string to join to the literal.
    RequiredComponent<Text>(*this).text = "Beta ver. " + std::string(AppInfo::Version());
}

} // namespace orvane
