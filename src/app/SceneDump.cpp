/*
 * Flattens a scene into one JSON array by walking each root depth first, and can write the result
 * to a file through a temporary one. The hierarchy survives only in each entry's path and in the
 * order of the entries.
 */
#include "app/SceneDump.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdio>
#include <fstream>

namespace orvane {
namespace {

// The first source that is set wins: glyph name, then code point, then texture. A sprite with none
// of them gives an empty string, so the image's entry still has its icon key.
std::string IconName(const Sprite& sprite) {
    if (const std::string* glyph = sprite.glyphName())
        return *glyph;
    if (const char32_t* codePoint = sprite.codePoint())
        return "U+" + std::to_string(static_cast<unsigned long>(*codePoint));
    if (sprite.texture())
        return "texture";
    return "";
}

void Describe(const GameObject& object, nlohmann::json& objects) {
    nlohmann::json entry{{"path", object.Path()},
                         {"activeSelf", object.activeSelf()},
                         {"active", object.activeInHierarchy()},
                         {"tag", object.tag()}};
    if (const Text* label = object.GetComponent<Text>())
        entry["text"] = label->text;
    // Unlike the text key, which holds the label's raw string, this one holds what ShownText
    // returns. A button without a label gets an empty string, so the key's presence alone marks a
    // button.
    if (object.GetComponent<Button>()) {
        const Text* label = object.GetComponentInChildren<Text>(true);
        entry["button"] = label ? label->ShownText() : "";
    }
    if (const Image* image = object.GetComponent<Image>())
        entry["icon"] = IconName(image->sprite);
    // Pushed before the recursion, so a parent precedes its children.
    objects.push_back(std::move(entry));
    for (const GameObject* child : object.Children())
        Describe(*child, objects);
}

} // namespace

nlohmann::json SceneDump::ToJson(const Scene& scene) {
    // An explicit array, so a scene without roots gives [] rather than null.
    nlohmann::json objects = nlohmann::json::array();
    for (const GameObject* root : scene.Roots())
        Describe(*root, objects);
    return {{"objects", std::move(objects)}};
}

bool SceneDump::WriteFile(const Scene& scene, const std::string& path, std::string& error) {
    const std::string temporary = path + ".tmp";
    {
        // The enclosing block closes the stream, which writes out its buffer, before the rename
        // puts the file in place.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
        file << ToJson(scene).dump(1) << '\n';
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    // The temporary shares the target's folder, since a rename cannot cross file systems.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        return false;
    }
    return true;
}

} // namespace orvane
