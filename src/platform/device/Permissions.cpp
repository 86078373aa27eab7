/*
 * Answers permission questions from kept probe results and lets a process-wide pointer choose
 * which implementation answers. A question checks the setting first, then the kept answer, and
 * runs the probe when neither decides. A request passes over the kept answer and replaces it, and
 * StateOf starts from the question and then sorts out which kind of "no" it got.
 */
#include "platform/device/Permissions.h"

#include "platform/device/Log.h"
#include "platform/device/Settings.h"

namespace orvane {
namespace {

Permissions* installed = nullptr;

} // namespace

Permissions& Permissions::Current() {
    static DesktopPermissions builtIn;
    return installed ? *installed : builtIn;
}

void Permissions::Install(Permissions* replacement) {
    installed = replacement;
}

DesktopPermissions::DesktopPermissions(std::map<std::string, Probe, std::less<>> probes)
    : _probes(std::move(probes)) {}

bool DesktopPermissions::HasUserAuthorizedPermission(std::string_view permission) {
    if (permission == kRecordAudioPermission && Settings::Current().GetBool("permissions.refuseRecordAudio"))
        return false;
    const auto answer = _answers.find(permission);
    return answer != _answers.end() ? answer->second : Ask(permission);
}

void DesktopPermissions::RequestUserPermission(std::string_view permission) {
    // Returns before Ask, so a request refused by the setting neither runs the probe nor changes
    // the kept answer.
    if (permission == kRecordAudioPermission &&
        Settings::Current().GetBool("permissions.refuseRecordAudio")) {
        log::Warning("Permission {} refused by the setting permissions.refuseRecordAudio.", permission);
        return;
    }
    if (!Ask(permission))
        log::Warning("Permission {} refused: {}.", permission,
                     _probes.contains(permission) ? "the device cannot be used"
                                                  : "this platform cannot grant it");
}

PermissionState DesktopPermissions::StateOf(std::string_view permission) {
    if (HasUserAuthorizedPermission(permission))
        return PermissionState::Granted;
    const bool refusedBySetting =
        permission == kRecordAudioPermission && Settings::Current().GetBool("permissions.refuseRecordAudio");
    // The condition groups as (refusedBySetting || no probe). Unavailable is therefore left for a
    // permission whose probe exists and said no.
    return refusedBySetting || !_probes.contains(permission) ? PermissionState::Refused
                                                             : PermissionState::Unavailable;
}

bool DesktopPermissions::Ask(std::string_view permission) {
    const auto probe = _probes.find(permission);
    // A missing probe short-circuits to false, and that false is kept like a probe's own answer.
    const bool granted = probe != _probes.end() && probe->second();
    _answers.insert_or_assign(std::string(permission), granted);
    return granted;
}

} // namespace orvane
