#pragma once

namespace orvane {

class GameObject;
class RectTransform;
struct Vector3;

// Places copies of a button template into a list container, as the response board and the patient
// selector make their buttons. Main thread only.
class ListItemPlacement {
public:
    // Copies `itemTemplate` as the last child of `container`, keeping the template's place on the
    // canvas (the copy's pivot lands where the template's pivot is), at local scale 1.
    static GameObject& CopyInto(const GameObject& itemTemplate, GameObject& container);
    // The pivot's position on the canvas: the local positions added up to the root. Scale and turn
    // are left out, as the layout leaves them out.
    static Vector3 CanvasPosition(const RectTransform& rect);
};

} // namespace orvane
