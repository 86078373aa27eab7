#pragma once

#include <string>
#include <string_view>

// Checks the "Authorization: Basic ..." header of a request against one user and password, as a
// device portal does. The comparison takes the same time wherever the header differs.
namespace orvane {

class BasicAuth {
public:
    BasicAuth(std::string_view user, std::string_view password);

    // `header` is the Authorization header's value ("" when absent).
    bool Accepts(std::string_view header) const;

    static constexpr std::string_view kChallenge = "Basic realm=\"Windows Device Portal\"";

private:
    std::string _expected; // "Basic " + base64("user:password")
};

} // namespace orvane
