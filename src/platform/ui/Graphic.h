#pragma once

#include "platform/runtime/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Mesh.h"

namespace orvane {

// Base of everything the renderer draws on a RectTransform: a tint, whether it catches pointer
// input, and its mesh. Code that changes a graphic's shape or look asks for a rebuild through the
// two dirty marks; the renderer rebuilds marked graphics, which clears the marks.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    // Ask for the mesh (vertices) or the look (material) to be rebuilt before the next draw.
    virtual void SetVerticesDirty() { _verticesDirty = true; }
    virtual void SetMaterialDirty() { _materialDirty = true; }
    bool verticesDirty() const { return _verticesDirty; }
    bool materialDirty() const { return _materialDirty; }

    // Fills `mesh` for drawing and clears the dirty marks.
    void Rebuild(Mesh& mesh);

protected:
    // By default a single quad over the object's rectangle in `color` (none without a RectTransform).
    virtual void OnPopulateMesh(Mesh& mesh) const;

private:
    bool _verticesDirty = true;
    bool _materialDirty = true;
};

} // namespace orvane
