#pragma once

#include "platform/media/MediaSession.h"

#include <filesystem>
#include <string>
#include <vector>

// Finds and loads the module that holds the FFmpeg-backed MediaSession, so that the program maps
// FFmpeg and its codec libraries only once a video is first played. The module is looked for in a
// fixed list of folders (never one from the environment or the settings): the build tree's module
// folder, then `<program folder>/../lib/orvane-talk/`. Once loaded it stays for the life of the
// process; a load that fails is tried again on the next call.
//
// Thread-safe.
//
//   std::string error;
//   if (MediaSessionFactory* factory = MediaModule::Factory(error))
//       session = factory->Start(id, source, timeouts, outputs);
namespace orvane {

class MediaModule {
public:
    static constexpr const char* kFileName = "liborvane_media_ffmpeg.so";
    static constexpr const char* kEntryName = "orvane_media_ffmpeg_factory";

    // The loaded module's factory; nullptr with `error` set (naming the module) when it cannot be
    // loaded.
    static MediaSessionFactory* Factory(std::string& error);

    // The folders Factory searches, in order.
    static std::vector<std::filesystem::path> SearchFolders();

    // Loads the module from the first of `folders` that holds it; nullptr with `error` set when none
    // does or it does not load. Each successful call loads (or reuses) the module for good.
    static MediaSessionFactory* LoadFrom(const std::vector<std::filesystem::path>& folders,
                                         std::string& error);
};

} // namespace orvane

// The module's entry point (kEntryName): installs FFmpeg's log redirection and returns the factory.
extern "C" orvane::MediaSessionFactory* orvane_media_ffmpeg_factory();
