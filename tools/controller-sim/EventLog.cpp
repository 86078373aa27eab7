/*
 * Turns link events into JSON objects and appends each as one flushed line to a file. The public
 * calls build a common head with the time and event kind, add their own fields and hand the result
 * to Write, the one place that touches the file. Arguments are converted by visiting their
 * variant, with absent values kept apart from empty ones. Open is the only way to get a log, so an
 * existing log has an open file until its destructor closes it.
 */
#include "EventLog.h"

#include "platform/device/Log.h"

#include <cerrno>
#include <cstring>

namespace orvane {
namespace {

// Converts one argument; the overloads follow ArgumentValue's alternatives.
struct ArgumentJson {
    nlohmann::json operator()(bool value) const { return value; }
    nlohmann::json operator()(std::int32_t value) const { return value; }
    nlohmann::json operator()(float value) const { return value; }
    // An absent string becomes null and an empty one "", so a reader can tell them apart.
    nlohmann::json operator()(const OptionalString& value) const {
        return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
    nlohmann::json operator()(const ByteArray& value) const {
        return value ? nlohmann::json(EventLog::Base64(*value)) : nlohmann::json(nullptr);
    }
    // Elements go through the string overload, so a list of "a" and an absent text becomes
    // ["a",null], while an absent list is a single null.
    nlohmann::json operator()(const OptionalStringArray& value) const {
        if (!value)
            return nullptr;
        // Made an array explicitly: a default JSON value is null, and an empty list would then
        // look like an absent one.
        nlohmann::json texts = nlohmann::json::array();
        for (const OptionalString& text : *value)
            texts.push_back((*this)(text));
        return texts;
    }
};

} // namespace

std::unique_ptr<EventLog> EventLog::Open(const std::filesystem::path& file, std::string& error) {
    std::FILE* opened = std::fopen(file.c_str(), "w");
    if (!opened) {
        // Read straight after the failed open, before another library call can change errno.
        error = std::strerror(errno);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<EventLog>(new EventLog(opened));
}

// Takes over the open file; the destructor closes it.
EventLog::EventLog(std::FILE* file) : _file(file) {}

EventLog::~EventLog() {
    std::fclose(_file);
}

void EventLog::Connected(std::uint32_t client, EventLayer layer) {
    Write(Event("connect", client, layer));
}

void EventLog::Disconnected(std::uint32_t client, EventLayer layer) {
    Write(Event("disconnect", client, layer));
}

void EventLog::Command(std::uint32_t client, std::string_view className, std::string_view call,
                       const Arguments& arguments, EventLayer layer) {
    nlohmann::json line = Event("command", client, layer);
    line["class"] = className;
    line["call"] = call;
    line["args"] = ArgumentsJson(arguments);
    Write(line);
}

// Has a count of receivers where the other lines have a client number, since one call goes to
// several connections.
void EventLog::ClientCall(std::string_view className, std::string_view call, const Arguments& arguments,
                          std::size_t clients, EventLayer layer) {
    nlohmann::json line = Event("clientCall", layer);
    line["class"] = className;
    line["call"] = call;
    line["args"] = ArgumentsJson(arguments);
    line["clients"] = clients;
    Write(line);
}

nlohmann::json EventLog::ArgumentsJson(const Arguments& arguments) {
    nlohmann::json values = nlohmann::json::array();
    for (const ArgumentValue& argument : arguments)
        values.push_back(std::visit(ArgumentJson{}, argument));
    return values;
}

std::string EventLog::Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups of three bytes, four characters each: 4 bytes give (4 + 2) / 3 * 4
    // = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        // The bytes fill a 24-bit group from the top, with missing ones left zero. Bytes 4D 61
        // make 4D6100, whose six-bit parts are 19, 22, 4 and 0.
        std::uint32_t group = std::uint32_t{bytes[at]} << 16;
        if (count > 1)
            group |= std::uint32_t{bytes[at + 1]} << 8;
        if (count > 2)
            group |= bytes[at + 2];
        // A group of `count` bytes has count + 1 meaningful characters and the rest is padding:
        // the two bytes 4D 61 give "TWE=".
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

nlohmann::json EventLog::Event(std::string_view kind, EventLayer layer) const {
    // The steady clock keeps times from running backwards when the system time is changed.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _origin).count();
    nlohmann::json line = {{"t", seconds}, {"event", kind}};
    if (layer == EventLayer::Legacy)
        line["layer"] = "legacy";
    return line;
}

nlohmann::json EventLog::Event(std::string_view kind, std::uint32_t client, EventLayer layer) const {
    nlohmann::json line = Event(kind, layer);
    line["client"] = client;
    return line;
}

void EventLog::Write(const nlohmann::json& line) {
    // Text that is not UTF-8 is written with replacement characters rather than dropped.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // A failed write or flush is reported but not thrown, so the simulator runs on without that
    // line. The flush is skipped when the write already fell short.
    if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0)
        log::Error("controller-sim: writing the event log failed: {}", std::strerror(errno));
}

} // namespace orvane
