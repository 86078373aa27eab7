#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace orvane {

// The readable name of a type without its namespaces ("PanelHandler"), for logs.
std::string DemangledTypeName(const std::type_info& type);

template <typename T> std::string_view TypeNameOf() {
    static const std::string name = DemangledTypeName(typeid(T));
    return name;
}

} // namespace orvane
