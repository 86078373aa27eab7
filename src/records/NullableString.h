#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A text field that may be absent (the controller's strings are nullable). The text is immutable
// and shared: a copy refers to the same text, so a payload that gives one string to many fields
// decodes to one text, as a .NET reader keeps one string object. Reads give a const std::string;
// a field changes only by taking another text.
//
//   NullableString name = "Ann";          // absent: NullableString() or std::nullopt
//   if (name) Show(*name);                // const std::string&
//   std::string shown = name.value_or(""); // a copy; absent gives the fallback
//   name == "Ann", name == std::nullopt    // by content
//
// Copies may be read and dropped on any thread, as std::shared_ptr allows.
namespace orvane {

class NullableString {
public:
    NullableString() = default;
    NullableString(std::nullopt_t) {}
    NullableString(std::string text) : _text(std::make_shared<const std::string>(std::move(text))) {}
    NullableString(const char* text) : NullableString(std::string(text)) {}
    NullableString(std::string_view text) : NullableString(std::string(text)) {}
    // Shares `text`; absent for nullptr.
    explicit NullableString(std::shared_ptr<const std::string> text) : _text(std::move(text)) {}

    bool has_value() const { return _text != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The text; it must be present.
    const std::string& operator*() const { return *_text; }
    const std::string* operator->() const { return _text.get(); }
    std::string value_or(std::string_view fallback) const { return _text ? *_text : std::string(fallback); }
    void reset() { _text.reset(); }

    friend bool operator==(const NullableString& a, const NullableString& b) {
        return a._text == b._text || (a && b && *a == *b);
    }
    friend bool operator==(const NullableString& a, std::nullopt_t) { return !a; }
    template <typename Text>
    requires std::convertible_to<const Text&, std::string_view>
    friend bool operator==(const NullableString& a, const Text& b) { return a && *a == std::string_view(b); }

private:
    std::shared_ptr<const std::string> _text;
};

} // namespace orvane
