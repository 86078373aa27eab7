#include "platform/runtime/TypeName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace orvane {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    if (auto templateStart = name.find('<'); templateStart != std::string::npos) {
        auto scope = name.rfind("::", templateStart);
        return scope == std::string::npos ? name : name.substr(scope + 2);
    }
    auto scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

} // namespace orvane
