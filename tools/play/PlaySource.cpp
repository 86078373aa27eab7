/*
 * Inserts the percent-encoded device-portal login, as user:password@, between the scheme and the
 * host of an http or https address; the scheme match is case-sensitive.
 */
#include "PlaySource.h"

#include "liveview/DevicePortalAddress.h"

namespace orvane {

std::string PlaySource::WithPortalCredentials(std::string_view source,
                                              const DevicePortalCredentials& credentials) {
    std::string address(source);
    size_t authority = 0;
    for (std::string_view scheme : {"http://", "https://"})
        if (source.substr(0, scheme.size()) == scheme)
            authority = scheme.size();
    if (authority == 0 || !credentials.user || !credentials.password)
        return address;
    const size_t end = source.find_first_of("/?#", authority);
    // With no path, query or fragment, end is npos and substr clamps to the rest. An @ later than
    // the authority, say in a path, does not count as a login.
    if (source.substr(authority, end - authority).find('@') != std::string_view::npos)
        return address;
    address.insert(authority, DevicePortalAddress::EncodeUserInfo(*credentials.user) + ":" +
                                  DevicePortalAddress::EncodeUserInfo(*credentials.password) + "@");
    return address;
}

} // namespace orvane
