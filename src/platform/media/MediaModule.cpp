/*
 * Locates the media module on disk, loads it with dlopen and calls its entry point to get the
 * session factory. Factory passes the list from SearchFolders to LoadFrom and keeps the first
 * non-null result in a static, so later calls skip the search.
 */
#include "platform/media/MediaModule.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <mutex>
#include <system_error>

namespace orvane {

std::vector<std::filesystem::path> MediaModule::SearchFolders() {
    // The installed place first: an installed program never reaches the build folder it was
    // compiled with, which may not be its own on this machine.
    std::vector<std::filesystem::path> folders;
    std::error_code failed;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    // Two parent steps go from the program file to its install prefix: /opt/app/bin/talk gives
    // /opt/app/lib/orvane-talk. If the link cannot be read, this folder is left out.
    if (!failed)
        folders.push_back(program.parent_path().parent_path() / "lib" / "orvane-talk");
    folders.emplace_back(ORVANE_MEDIA_MODULE_BUILD_FOLDER);
    return folders;
}

MediaSessionFactory* MediaModule::LoadFrom(const std::vector<std::filesystem::path>& folders,
                                           std::string& error) {
    using Entry = MediaSessionFactory* (*)();
    std::string searched;
    for (const std::filesystem::path& folder : folders) {
        std::filesystem::path file = folder / kFileName;
        std::error_code failed;
        // The error_code overload reports an unreadable folder as "not a file" instead of
        // throwing, so the search moves on.
        if (!std::filesystem::is_regular_file(file, failed)) {
            searched += (searched.empty() ? "" : ", ") + folder.string();
            continue;
        }
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // A file that exists but does not load ends the search; later folders are not tried.
            error = fmt::format("cannot load the media module {}: {}", kFileName, dlerror());
            return nullptr;
        }
        auto entry = reinterpret_cast<Entry>(dlsym(module, kEntryName));
        if (!entry) {
            error = fmt::format("cannot load the media module {}: {}", file.string(), dlerror());
            dlclose(module);
            return nullptr;
        }
        // The handle is deliberately not closed on success, as the factory's code lives inside the
        // module.
        return entry();
    }
    error = fmt::format("cannot load the media module {}: not found in {}", kFileName,
                        searched.empty() ? "no folder" : searched);
    return nullptr;
}

MediaSessionFactory* MediaModule::Factory(std::string& error) {
    static std::mutex mutex;
    static MediaSessionFactory* factory = nullptr;
    std::lock_guard lock(mutex);
    // The lock is held through the load, so threads calling together load once. `error` is
    // untouched when the factory is already there.
    if (!factory)
        factory = LoadFrom(SearchFolders(), error);
    return factory;
}

} // namespace orvane
