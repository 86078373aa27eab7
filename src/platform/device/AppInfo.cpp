/*
 * Supplies the version and asset folder; AssetFolder gathers the environment and executable path,
 * and ChooseAssetFolder decides from those arguments alone.
 */
#include "platform/device/AppInfo.h"

#include "BuildInfo.h"

#include <cstdlib>

namespace orvane {

std::string_view AppInfo::Version() {
    return build::kVersion;
}

std::filesystem::path AppInfo::AssetFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return ChooseAssetFolder(std::getenv("ORVANE_ASSET_DIR"),
                             error ? std::filesystem::path() : executable.parent_path());
}

std::filesystem::path AppInfo::ChooseAssetFolder(const char* overrideFolder,
                                                 const std::filesystem::path& executableFolder) {
    // A variable set to nothing counts as unset; a named folder is returned without checking that
    // it exists.
    if (overrideFolder && *overrideFolder)
        return overrideFolder;
    if (!executableFolder.empty()) {
        // An executable in /usr/bin leads to /usr/share/orvane-talk/assets.
        std::filesystem::path installed = executableFolder.parent_path() / "share" / "orvane-talk" / "assets";
        std::error_code error;
        if (std::filesystem::is_directory(installed, error))
            return installed;
    }
    return build::kBuildAssetFolder;
}

} // namespace orvane
