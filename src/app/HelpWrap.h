#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Fits `orvane-talk --help` to the terminal. A line longer than the width breaks at spaces; its
// further lines start under the line's second column (the text after a gap of two or more spaces,
// as in "  --demo        Demo on this machine") when that lies in the left half, else under its
// first word. A word that does not fit after the indent starts further left; one wider than the
// whole width is cut. Widths count characters, not UTF-8 bytes.
//
//   std::cout << HelpWrap::Wrap(app.help(), HelpWrap::TerminalColumns());
namespace orvane {

class HelpWrap {
public:
    // The narrowest width Wrap is given by TerminalColumns.
    static constexpr std::size_t kNarrowest = 40;

    static std::string Wrap(std::string_view text, std::size_t width);
    // COLUMNS when it is a positive number, else the width of the terminal on standard output,
    // else 80; never below kNarrowest.
    static std::size_t TerminalColumns();
};

} // namespace orvane
