#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct UIVertex {
    Vector2 position;
    Color color;
};

// The triangles a graphic is drawn over, in its object's space. The renderer fills them with the
// graphic's content (colour, icon, texture, text); an empty mesh draws nothing.
class Mesh {
public:
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Two triangles covering `area`, corners counter-clockwise from the lower left.
    void AddQuad(Rect area, Color color) {
        const auto first = static_cast<uint32_t>(vertices.size());
        vertices.push_back({{area.xMin(), area.yMin()}, color});
        vertices.push_back({{area.xMax(), area.yMin()}, color});
        vertices.push_back({{area.xMax(), area.yMax()}, color});
        vertices.push_back({{area.xMin(), area.yMax()}, color});
        indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    }
    bool empty() const { return vertices.empty(); }
};

} // namespace orvane
