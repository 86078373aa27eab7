/*
 * Maps the names of the controller's synchronised flags to their setters, so that text from a
 * scenario can change a flag. One constant table serves both the full listing and the lookup by
 * name. It lives as long as the program, so the spans and pointers handed out stay valid.
 */
#include "FlagProperty.h"

#include <algorithm>

namespace orvane {
namespace {

// The properties are overloaded (getter and setter); the cast picks the setter.
using Setter = void (NetworkController::*)(bool);

// The order here is the order All gives out. Names must be unique, since Find stops at the first
// match.
const FlagProperty kFlags[] = {
    {"isECGEnabled", static_cast<Setter>(&NetworkController::NetworkisECGEnabled)},
    {"isAEDEnabled", static_cast<Setter>(&NetworkController::NetworkisAEDEnabled)},
    {"isO2Enabled", static_cast<Setter>(&NetworkController::NetworkisO2Enabled)},
    {"isIVEnabled", static_cast<Setter>(&NetworkController::NetworkisIVEnabled)},
    {"isAspirinEnabled", static_cast<Setter>(&NetworkController::NetworkisAspirinEnabled)},
    {"isNrmlSalineEnabled", static_cast<Setter>(&NetworkController::NetworkisNrmlSalineEnabled)},
    {"isCapnographyEnabled", static_cast<Setter>(&NetworkController::NetworkisCapnographyEnabled)},
    {"isEKG12Enabled", static_cast<Setter>(&NetworkController::NetworkisEKG12Enabled)},
    {"isRemoteActive", static_cast<Setter>(&NetworkController::NetworkisRemoteActive)},
};

} // namespace

std::span<const FlagProperty> FlagProperty::All() {
    return kFlags;
}

const FlagProperty* FlagProperty::Find(std::string_view name) {
    // The match is exact, including case: "isecgenabled" finds nothing.
    const auto found = std::find_if(std::begin(kFlags), std::end(kFlags),
                                    [&](const FlagProperty& flag) { return flag.name == name; });
    return found == std::end(kFlags) ? nullptr : found;
}

} // namespace orvane
