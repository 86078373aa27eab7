#pragma once

#include "platform/ui/Geometry.h"

namespace orvane {

class GameObject;
class RectTransform;

// Places copies of a button template into a list container, as the response board and the patient
// selector make their buttons: each copy becomes the container's last child, keeps the template's
// place on the canvas (the copy's pivot lands where the template's pivot is) and has local scale 1.
// That place is measured once, when the placement is made, so a list of n buttons measures it once
// rather than n times: make one placement per rebuild. Main thread only.
//
//   const ListItemPlacement placement(*buttonTemplate, *list);
//   for (const std::string& name : names)
//       placement.Copy().GetComponentInChildren<Text>(true)->text = name;
class ListItemPlacement {
public:
    ListItemPlacement(const GameObject& itemTemplate, GameObject& container);

    // A new copy of the template, placed.
    GameObject& Copy() const;

    // One copy, for a single button.
    static GameObject& CopyInto(const GameObject& itemTemplate, GameObject& container);
    // The pivot's position on the canvas: the local positions added up to the root. Scale and turn
    // are left out, as the layout leaves them out.
    static Vector3 CanvasPosition(const RectTransform& rect);

private:
    const GameObject& _template;
    GameObject& _container;
    bool _templateHasRect = false;
    Vector3 _localPosition; // the copy's position in the container
};

} // namespace orvane
