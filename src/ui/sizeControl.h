#pragma once

#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"
#include "platform/ui/RectTransform.h"

namespace orvane {

// Every frame gives `myRectTransform` the size of `parent`'s rectangle with width and height
// crossed over, for a view turned a quarter turn inside it.
class sizeControl final : public Component {
public:
    Ref<RectTransform> parent;
    Ref<RectTransform> myRectTransform;

    void Update() override;

    void VisitReferences(ReferenceVisitor& visit) override {
        visit(parent);
        visit(myRectTransform);
    }
};

} // namespace orvane
