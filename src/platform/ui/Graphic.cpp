/*
 * Rebuild empties the mesh before OnPopulateMesh because AddQuad appends, then drops both dirty
 * marks once the mesh is filled.
 */
#include "platform/ui/Graphic.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

void Graphic::Rebuild(Mesh& mesh) {
    mesh.Clear();
    OnPopulateMesh(mesh);
    _verticesDirty = false;
    _materialDirty = false;
}

void Graphic::OnPopulateMesh(Mesh& mesh) const {
    if (const auto* rectTransform = GetComponent<RectTransform>())
        mesh.AddQuad(rectTransform->rect(), color);
}

} // namespace orvane
