/*
 * Leaves the graphic without geometry by emptying the mesh it is handed.
 */
#include "ui/NonDrawingGraphic.h"

namespace orvane {

void NonDrawingGraphic::OnPopulateMesh(Mesh& mesh) const {
    mesh.Clear();
}

} // namespace orvane
