/*
 * Breaks long help lines to a given width and works out that width from the environment or the
 * terminal. The text is split at newlines, and each line is either copied whole or rebuilt word by
 * word, with a hanging indent on its further lines. Lengths are compared in characters while the
 * text is cut at byte offsets, so small UTF-8 helpers convert between the two.
 */
#include "app/HelpWrap.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace orvane {
namespace {

// UTF-8 marks the second and later bytes of a character with the top bits 10, so counting the
// other bytes counts characters.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The byte offset after the first `count` characters of `text`.
std::size_t BytesOf(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        // Only a character's first byte advances `seen`, so the cut falls between characters: for
        // a two-byte letter followed by "1", a count of 1 gives offset 2.
        if (!IsContinuationByte(text[at]) && seen++ == count)
            break;
    }
    return at;
}

// Where the continuation lines of `line` start.
std::size_t HangingIndent(std::string_view line, std::size_t width) {
    // For "  --demo        Demo", `leading` is 2, the gap starts at 8 and the second column at 16.
    // A width of 80 indents by 16; a width of 30 has its middle at 15, so the indent falls back to
    // 2.
    const std::size_t leading = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t gap = line.find("  ", leading);
    const std::size_t column =
        gap == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(' ', gap);
    if (column != std::string_view::npos && Characters(line.substr(0, column)) <= width / 2)
        return Characters(line.substr(0, column));
    return std::min(leading, width / 2);
}

void WrapLine(std::string_view line, std::size_t width, std::string& out) {
    if (Characters(line) <= width) {
        out.append(line);
        out += '\n';
        return;
    }
    const std::size_t indent = HangingIndent(line, width);
    std::size_t at = std::min(line.find_first_not_of(' '), line.size());
    std::string current(at, ' ');
    std::size_t used = at;
    bool hasWord = false;
    const auto endLine = [&] {
        current.erase(current.find_last_not_of(' ') + 1);
        out += current;
        out += '\n';
        current.assign(indent, ' ');
        used = indent;
        hasWord = false;
    };
    while (at < line.size()) {
        const std::size_t wordEnd = std::min(line.find(' ', at), line.size());
        const std::size_t nextWord = std::min(line.find_first_not_of(' ', wordEnd), line.size());
        std::string_view word = line.substr(at, wordEnd - at);
        if (hasWord && used + Characters(word) > width)
            endLine();
        // A word that fits a line but not after the indent starts further left.
        if (!hasWord && used + Characters(word) > width && Characters(word) <= width) {
            // Right-aligns the word: with width 40, indent 16 and a word of 30, the line starts at
            // 10 and ends exactly at 40.
            used = width - Characters(word);
            current.assign(used, ' ');
        }
        // A word wider than a whole line is cut where the line ends.
        while (used + Characters(word) > width) {
            // Takes at least one character even when the line is already full, so the loop always
            // moves on.
            const std::size_t fits = BytesOf(word, width > used ? width - used : 1);
            current.append(word.substr(0, fits));
            word.remove_prefix(fits);
            endLine();
        }
        current.append(word);
        used += Characters(word);
        hasWord = true;
        // The spaces after a word stay (the gap before the second column) unless the line ends there.
        current.append(nextWord - wordEnd, ' ');
        used += nextWord - wordEnd;
        at = nextWord;
    }
    if (hasWord)
        endLine();
}

} // namespace

std::string HelpWrap::Wrap(std::string_view text, std::size_t width) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        WrapLine(text.substr(0, end), width, out);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

std::size_t HelpWrap::TerminalColumns() {
    std::size_t columns = 0;
    if (const char* variable = std::getenv("COLUMNS")) {
        const std::string_view text(variable);
        // Without leading digits, or on overflow, `columns` stays 0, which counts as not set from
        // here on.
        std::from_chars(text.data(), text.data() + text.size(), columns);
    }
    if (winsize size{};
        columns == 0 && ::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        columns = size.ws_col;
    return std::max(columns == 0 ? 80 : columns, kNarrowest);
}

} // namespace orvane
