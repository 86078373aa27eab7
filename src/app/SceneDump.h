#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace orvane {

class Scene;

// The scene as JSON, for tests and demos: every object in scene order (inactive ones included)
// with its path, whether it is active (itself and in the hierarchy), its tag, and for a label its
// text, for a button its label (the first label under it), for an image its icon.
//
//   {"objects":[{"path":"Canvas/Header/PatientName","activeSelf":true,"active":true,
//                "tag":"CID","text":"Ann"}, ...]}
class SceneDump {
public:
    static nlohmann::json ToJson(const Scene& scene);
    // Writes the JSON to `path` atomically (a temporary file renamed over it); false with the
    // reason in `error` when it cannot.
    static bool WriteFile(const Scene& scene, const std::string& path, std::string& error);
};

} // namespace orvane
