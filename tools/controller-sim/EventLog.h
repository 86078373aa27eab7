#pragma once

#include "link/RemoteCallCatalogue.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The simulator's record of what happened on the link, one JSON object a line, each line flushed
// as it is written so that a test or a demo can follow the file while the simulator runs:
//
//   {"t":0.512,"event":"connect","client":1}
//   {"t":0.530,"event":"command","client":1,"class":"NetworkController","call":"CmdAddDevice",
//    "args":["Orvane Talk","3f2a…","127.0.0.1"]}
//   {"t":9.001,"event":"disconnect","client":1}
//
// `t` is seconds since the log was opened; `client` the connection's number (from 1, never reused
// while the simulator runs, per layer). Lines of the legacy layer also carry "layer":"legacy", and
// a "clientCall" line records a call the simulator sent on its own. Arguments in call order:
// strings as strings, absent strings and arrays as null, bools, numbers, string arrays as arrays,
// byte arrays as base64 strings. Main thread only.
namespace orvane {

// Which networking layer a line is about; Legacy lines carry "layer":"legacy".
enum class EventLayer { Link, Legacy };

class EventLog {
public:
    // Truncates or creates `file`; nullptr (the reason in `error`) when it cannot be opened.
    static std::unique_ptr<EventLog> Open(const std::filesystem::path& file, std::string& error);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void Connected(std::uint32_t client, EventLayer layer = EventLayer::Link);
    void Disconnected(std::uint32_t client, EventLayer layer = EventLayer::Link);
    void Command(std::uint32_t client, std::string_view className, std::string_view call,
                 const Arguments& arguments, EventLayer layer = EventLayer::Link);
    // A client call the simulator sent on its own (a timed event) to `clients` connections.
    void ClientCall(std::string_view className, std::string_view call, const Arguments& arguments,
                    std::size_t clients, EventLayer layer);

    static nlohmann::json ArgumentsJson(const Arguments& arguments);
    static std::string Base64(const std::vector<std::uint8_t>& bytes);

private:
    explicit EventLog(std::FILE* file);
    nlohmann::json Event(std::string_view kind, EventLayer layer) const;
    nlohmann::json Event(std::string_view kind, std::uint32_t client, EventLayer layer) const;
    void Write(const nlohmann::json& line);

    std::FILE* _file;
    std::chrono::steady_clock::time_point _origin = std::chrono::steady_clock::now();
};

} // namespace orvane
