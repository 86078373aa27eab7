/*
 * Turns the text of an actions file into a list of actions sorted by time. LoadActionScript reads
 * the file within a size limit and passes its path along as the origin, which ParseActionScript
 * puts before the line number in its errors. Each line is taken apart from the left: a time, a
 * verb, then whatever remains. The first bad line throws ActionScriptError, so a caller gets the
 * whole script or nothing.
 */
#include "app/ActionScript.h"

#include "platform/device/BoundedFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace orvane {
namespace {

std::string_view Trim(std::string_view text) {
    // Counting the carriage return as blank lets files with CRLF line ends parse like those with
    // plain newlines.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    const auto end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
    return word;
}

} // namespace

std::vector<ScriptedAction> ParseActionScript(std::string_view text, const std::string& origin) {
    std::vector<ScriptedAction> actions;
    int lineNumber = 0;
    // The last line needs no newline: for "a\nb" the second pass sets end to 3 and start to 4,
    // past the size, which ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view rest = Trim(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (rest.empty() || rest.front() == '#')
            continue;

        auto fail = [&](const std::string& what) {
            throw ActionScriptError(origin + ":" + std::to_string(lineNumber) + ": " + what);
        };
        ScriptedAction action;
        action.line = lineNumber;
        const std::string_view seconds = NextWord(rest);
        const auto [parsedEnd, error] =
            std::from_chars(seconds.data(), seconds.data() + seconds.size(), action.at);
        // The number must fill the whole word, so "1.5s" is refused. from_chars also accepts "inf"
        // and "nan", hence the check for a finite value.
        if (error != std::errc{} || parsedEnd != seconds.data() + seconds.size() ||
            !std::isfinite(action.at) || action.at < 0)
            fail("expected a time in seconds, got \"" + std::string(seconds) + "\"");
        const std::string_view verb = NextWord(rest);
        static const std::pair<std::string_view, ScriptedAction::Kind> kTakingAnArgument[] = {
            {"press", ScriptedAction::Kind::Press},
            {"hold", ScriptedAction::Kind::Hold},
            {"release", ScriptedAction::Kind::Release},
            {"dump", ScriptedAction::Kind::Dump},
        };
        const auto taking = std::find_if(std::begin(kTakingAnArgument), std::end(kTakingAnArgument),
                                         [&](const auto& entry) { return entry.first == verb; });
        if (taking != std::end(kTakingAnArgument)) {
            action.kind = taking->second;
            if (rest.empty())
                fail(std::string(verb) + " needs " + (verb == "dump" ? "a FILE" : "a PATH"));
            // The argument is the rest of the line, so paths and file names may contain spaces
            // without quoting.
            action.argument = std::string(rest);
        } else if (verb == "quit") {
            if (!rest.empty())
                fail("quit takes nothing after it");
        } else {
            fail("unknown action \"" + std::string(verb) + "\" (press, hold, release, dump or quit)");
        }
        actions.push_back(std::move(action));
    }
    // A stable sort keeps actions with equal times in file order, so a press written before a dump
    // at the same second still comes first.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ScriptedAction& a, const ScriptedAction& b) { return a.at < b.at; });
    return actions;
}

std::vector<ScriptedAction> LoadActionScript(const std::string& path) {
    std::string text;
    switch (ReadBoundedFile(path, kMaxActionScriptBytes, text)) {
    case FileRead::Done:
        return ParseActionScript(text, path);
    case FileRead::TooLarge:
        throw ActionScriptError(
            fmt::format("{}: the actions file is larger than {} MiB", path, kMaxActionScriptBytes >> 20));
    case FileRead::CannotRead:
        break;
    }
    throw ActionScriptError(path + ": cannot read the actions file");
}

} // namespace orvane
