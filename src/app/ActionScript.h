#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The actions a scripted run performs, one a line: `SECONDS press PATH`, `SECONDS hold PATH`,
// `SECONDS release PATH` (a press-and-hold control such as the talk button), `SECONDS dump FILE`,
// `SECONDS quit`. PATH is the names of objects from a root joined by "/". Blank lines and lines
// starting with "#" are skipped. Actions are kept in time order; equal times keep file order.
struct ScriptedAction {
    enum class Kind { Press, Hold, Release, Dump, Quit };

    double at = 0;
    Kind kind = Kind::Quit;
    std::string argument; // the path pressed, held or released, or the file dumped to
    int line = 0;
};

class ActionScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses an actions text; `origin` names it in errors ("FILE:LINE: what").
std::vector<ScriptedAction> ParseActionScript(std::string_view text, const std::string& origin);

// Reads and parses a file (or a pipe) of actions; one that cannot be read or holds more than
// kMaxActionScriptBytes is an ActionScriptError, and so is a bad line.
inline constexpr std::size_t kMaxActionScriptBytes = std::size_t{4} << 20;
std::vector<ScriptedAction> LoadActionScript(const std::string& path);

} // namespace orvane
