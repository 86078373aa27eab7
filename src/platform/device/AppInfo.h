#pragma once

#include <filesystem>
#include <string_view>

// The application's version string and its read-only asset folder.
//
// The asset folder is, in order: the folder named by ORVANE_ASSET_DIR; the installed
// `<folder of the executable>/../share/orvane-talk/assets` when it exists; the build tree's
// `assets/` folder, where the build generates them (a program run from its build folder).
//
//   auto video = AppInfo::AssetFolder() / "TestVideos" / "testvid5.flv";
namespace orvane {

class AppInfo {
public:
    static std::string_view Version();
    static std::filesystem::path AssetFolder();

    // The choice AssetFolder makes, given the variable's value (null when unset) and the
    // executable's folder.
    static std::filesystem::path ChooseAssetFolder(const char* overrideFolder,
                                                   const std::filesystem::path& executableFolder);
};

} // namespace orvane
