/*
 * Finds the user information after each "://" in a text, either to mask it or to pull out the
 * password. Both public functions rely on UserInfoLength for where it ends, so what is masked and
 * what is registered as secret agree.
 */
#include "platform/media/UrlUserInfo.h"

namespace orvane {
namespace {

constexpr std::string_view kSchemeEnd = "://";

bool EndsUrl(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// Length of the user information at the start of `rest` (the text after "://"), including the
// final "@"; 0 when there is none.
size_t UserInfoLength(std::string_view rest) {
    size_t end = 0;
    while (end < rest.size() && !EndsUrl(rest[end]))
        ++end;
    std::string_view url = rest.substr(0, end);
    // An "@" in the query or fragment is not counted: "host/a?m=x@y" has no user information.
    url = url.substr(0, url.find_first_of("?#"));
    // The last "@" wins, so for "u:p@ss@host" the length is 7 and the whole password is covered.
    size_t at = url.rfind('@');
    return at == std::string_view::npos ? 0 : at + 1;
}

} // namespace

std::string StripUrlUserInfo(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    while (true) {
        size_t scheme = text.find(kSchemeEnd, position);
        if (scheme == std::string_view::npos)
            break;
        size_t rest = scheme + kSchemeEnd.size();
        result.append(text.substr(position, rest - position));
        size_t userInfo = UserInfoLength(text.substr(rest));
        if (userInfo > 0)
            result.append("***@");
        position = rest + userInfo;
    }
    result.append(text.substr(position));
    return result;
}

std::string UrlPassword(std::string_view url) {
    size_t scheme = url.find(kSchemeEnd);
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + kSchemeEnd.size());
    size_t userInfo = UserInfoLength(rest);
    if (userInfo == 0)
        return {};
    std::string_view credentials = rest.substr(0, userInfo - 1);
    // The first colon splits name from password, so "admin:p:w" yields "p:w".
    size_t colon = credentials.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(credentials.substr(colon + 1));
}

} // namespace orvane
