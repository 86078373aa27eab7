#pragma once

#include "platform/address/NetworkUri.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace orvane {

// The controller the remote last connected to through discovery, kept between runs so that the
// next start can try it at once: its link address, its server id, and the discovery handshake of
// the installation it belongs to (a remote moved to another installation does not go back to the
// old one). The file is `$XDG_STATE_HOME/orvane-talk/last-controller` (else
// `~/.local/state/...`), a few `key = value` lines:
//
//   # The controller Orvane Talk connected to last.
//   uri = enet://10.0.0.5:7777
//   serverId = 4411
//   handshake = 7311543829
//
// Store replaces it atomically (WriteFileAtomically). Load gives nothing, silently, when there is
// no file; a file that cannot be read, is larger than 4 KiB, or lacks a key or holds a bad value
// gives nothing with one warning and is otherwise ignored: it is rewritten at the next connection.
// Stateless apart from the file; any thread.
//
//   LastController memory(LastController::DefaultFile(environment));
//   if (auto last = memory.Load()) manager.StartClient(last->uri.ToString());
class LastController {
public:
    static constexpr std::size_t kMaxFileBytes = 4096;

    struct Entry {
        NetworkUri uri;
        std::int64_t serverId = 0;
        std::int64_t handshake = 0;

        bool operator==(const Entry&) const = default;
    };

    explicit LastController(std::filesystem::path file) : _file(std::move(file)) {}

    // Empty when the environment names neither XDG_STATE_HOME nor HOME.
    static std::filesystem::path DefaultFile(const std::map<std::string, std::string>& environment);

    std::optional<Entry> Load() const;
    // False (with one warning) when the file cannot be written.
    bool Store(const Entry& entry) const;

    const std::filesystem::path& file() const { return _file; }

private:
    std::filesystem::path _file;
};

} // namespace orvane
