/*
 * Takes .NET type and library names apart without copying: the results are views into the caller's
 * text, which must outlive them.
 */
#include "records/TypeName.h"

#include <algorithm>

namespace orvane {

std::string_view TypeName::SimpleLibraryName(std::string_view libraryName) {
    // Without a comma find gives npos, and substr then keeps the whole name.
    return libraryName.substr(0, libraryName.find(','));
}

bool TypeName::SplitGeneric(std::string_view name, std::string_view& base, Arguments& arguments) {
    const std::size_t open = name.find('[');
    if (open == std::string_view::npos)
        return false;
    // The outputs are written before the rest is checked, so after a false result they may be
    // partly filled and must not be used.
    base = name.substr(0, open);
    arguments.count = 0;
    // After the base: "[" then "[T, L]" pieces joined by "," then "]". Pieces that hold brackets
    // themselves (generic arguments) are refused: no record class takes one.
    std::string_view rest = name.substr(open + 1);
    for (;;) {
        if (rest.size() < 2 || rest.front() != '[')
            return false;
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view piece = rest.substr(1, close - 1);
        // The count is tested before a slot is taken, so a third argument is refused instead of
        // written past the array.
        if (piece.find('[') != std::string_view::npos || arguments.count == arguments.items.size())
            return false;
        const std::size_t comma = piece.find(',');
        Argument& argument = arguments.items[arguments.count++];
        argument.type = piece.substr(0, comma);
        argument.library = {};
        if (comma != std::string_view::npos) {
            std::string_view library = piece.substr(comma + 1);
            // For an empty or blank library find_first_not_of gives npos; min cuts that to the
            // size, since remove_prefix must not go past the end.
            library.remove_prefix(std::min(library.find_first_not_of(' '), library.size()));
            argument.library = SimpleLibraryName(library);
        }
        rest = rest.substr(close + 1);
        // "L[[A, X],[B, Y]]" leaves exactly "]" after its second piece and is accepted; "L[[A,
        // X]]z" leaves "]z" and is refused.
        if (rest == "]")
            return true;
        if (rest.empty() || rest.front() != ',')
            return false;
        rest.remove_prefix(1);
    }
}

} // namespace orvane
