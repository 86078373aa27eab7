#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orvane {

// Android's name of the record-audio permission; the desktop answers it too.
inline constexpr std::string_view kRecordAudioPermission = "android.permission.RECORD_AUDIO";

// Where a permission stands: granted; refused (by the user, or a platform that cannot grant it);
// or unavailable, when there is nothing to use it with (the desktop's record audio with no capture
// device that opens).
enum class PermissionState { Granted, Refused, Unavailable };

// The platform's run-time permissions: whether the user has granted one, and asking for it. The
// request does not wait for the user: the platform shows its own prompt (or, on the desktop,
// looks again), and the answer is read later with HasUserAuthorizedPermission. An Android build
// installs its own implementation behind the same interface.
//
// Main thread only.
//
//   auto& permissions = Permissions::Current();
//   if (!permissions.HasUserAuthorizedPermission(kRecordAudioPermission))
//       permissions.RequestUserPermission(kRecordAudioPermission);
class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool HasUserAuthorizedPermission(std::string_view permission) = 0;
    virtual void RequestUserPermission(std::string_view permission) = 0;
    // The state behind HasUserAuthorizedPermission, for telling the user what is wrong. A platform
    // that cannot tell refusal from a missing device answers Refused.
    virtual PermissionState StateOf(std::string_view permission) {
        return HasUserAuthorizedPermission(permission) ? PermissionState::Granted : PermissionState::Refused;
    }

    // The process-wide service: the one installed last, or a built-in DesktopPermissions without
    // probes (which refuses everything) until the program installs its own.
    static Permissions& Current();
    // Makes `replacement` current (not owned; it must outlive its use). Null puts the built-in back.
    static void Install(Permissions* replacement);
};

// The desktop's permissions: a permission counts as granted when its probe says the resource can
// be used now (record audio: a capture device opens). The probes are injected, so this layer needs
// no audio: the program passes, for example, CaptureDevice::CanOpen. A permission without a probe
// is refused. The setting `permissions.refuseRecordAudio` refuses record audio whatever the probe
// says (for tests and demos of the refused path). StateOf tells the two apart: the setting's
// refusal is Refused, a probe that finds no device Unavailable.
//
// A probe may be slow (opening a device), so its answer is kept: it runs on the first question
// and again on each request, the desktop's way of asking the user.
//
//   DesktopPermissions desktop({{std::string(kRecordAudioPermission), [] { return CaptureDevice::CanOpen();
//   }}}); Permissions::Install(&desktop);
class DesktopPermissions final : public Permissions {
public:
    using Probe = std::function<bool()>;

    explicit DesktopPermissions(std::map<std::string, Probe, std::less<>> probes = {});

    bool HasUserAuthorizedPermission(std::string_view permission) override;
    void RequestUserPermission(std::string_view permission) override;
    PermissionState StateOf(std::string_view permission) override;

private:
    bool Ask(std::string_view permission);

    std::map<std::string, Probe, std::less<>> _probes;
    std::map<std::string, bool, std::less<>> _answers;
};

} // namespace orvane
