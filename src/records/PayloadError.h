#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// The one error the binary object codec raises: a payload that cannot be decoded (with the byte
// offset where decoding stopped) or a record graph that cannot be encoded (no offset).
//
//   try { auto list = ObjectSerilazer::Deserialize<CharactersToLoad>(bytes); }
//   catch (const PayloadError& error) { log::Error("{}", error.what()); }
//   // what(): "reference to object id 7, which is never defined, at byte 519"
namespace orvane {

class PayloadError : public std::runtime_error {
public:
    PayloadError(std::size_t offset, const std::string& message);
    explicit PayloadError(const std::string& message);

    // Where in the payload decoding stopped; absent for encoding errors.
    std::optional<std::size_t> Offset() const { return _offset; }

private:
    std::optional<std::size_t> _offset;
};

} // namespace orvane
