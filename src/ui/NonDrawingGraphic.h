#pragma once

#include "platform/ui/Graphic.h"

namespace orvane {

// A graphic that draws nothing: an invisible area that still catches pointer input. Its mesh is
// always empty and requests to rebuild it are ignored.
class NonDrawingGraphic final : public Graphic {
public:
    void SetVerticesDirty() override {}
    void SetMaterialDirty() override {}

protected:
    void OnPopulateMesh(Mesh& mesh) const override;
};

} // namespace orvane
