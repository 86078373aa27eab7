#pragma once

#include <string>
#include <string_view>

// The user information ("user:password@") of URLs inside free text, for keeping credentials out of
// log lines. A URL is any "scheme://" run up to white space or a quote; its user information ends
// at the last "@" before the query. A password may itself hold "@" or "/" (device-portal addresses
// are built unescaped), so the cut errs on the side of hiding too much.
namespace orvane {

// `text` with the user information of every URL replaced by "***":
//   "GET http://admin:pw@10.0.0.5/api" -> "GET http://***@10.0.0.5/api"
std::string StripUrlUserInfo(std::string_view text);

// The password part of `url`'s user information ("" when there is none), for log::AddSecret.
std::string UrlPassword(std::string_view url);

} // namespace orvane
