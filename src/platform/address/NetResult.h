#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace orvane {

// The error half of a NetResult, so that a result whose value and error share a type stays
// unambiguous: `return NetFailure{std::string("bad port")};`.
template <typename E> struct NetFailure { E error; };

// What a fallible networking call returns: a value, or the reason it has none. Outside input never
// throws past the layer that validates it; it comes back as one of these.
//
//   NetResult<NetworkUri> uri = NetworkUri::Parse(text);
//   if (!uri) { log::Warning("{}", uri.Error()); return; }
template <typename T, typename E = std::string> class [[nodiscard]] NetResult {
public:
    NetResult(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    NetResult(NetFailure<E> failure) : _state(std::in_place_index<1>, std::move(failure.error)) {}

    bool Ok() const { return _state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() {
        assert(Ok());
        return std::get<0>(_state);
    }
    const T& Value() const {
        assert(Ok());
        return std::get<0>(_state);
    }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    const E& Error() const {
        assert(!Ok());
        return std::get<1>(_state);
    }

private:
    std::variant<T, E> _state;
};

} // namespace orvane
