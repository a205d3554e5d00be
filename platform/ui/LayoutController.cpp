/*
 * Works out what a rectangle asks of the layout by scanning the UI components on its object.
 * LayoutSizesOf merges the graphics and groups by their largest values, then lets a layout element
 * override the result. A group's Measure may itself call LayoutSizesOf on its children, so one
 * query can run down through nested groups.
 */
#include "platform/ui/LayoutController.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Engine::UI {

bool LayoutSizesOf(const RectTransform& rt, int axis, LayoutSizes& out) {
    const std::vector<UIBehaviour*>* list = UIComponentsOf(rt.gameObject());
    if (!list) return false;
    bool reported = false;
    LayoutSizes sizes;
    const LayoutElement* element = nullptr;
    for (const UIBehaviour* ui : *list) {
        if (!ui->enabled()) continue;
        switch (ui->kind()) {
            case UIBehaviour::GRAPHIC: {
                float natural = 0.0f;
                if (static_cast<const Graphic*>(ui)->NaturalSize(axis, natural)) {
                    // A label may shrink to nothing; it would like its text's size.
                    sizes.preferred = std::max(sizes.preferred, natural);
                    reported = true;
                }
                break;
            }
            case UIBehaviour::LAYOUT_GROUP: {
                LayoutSizes group;
                if (static_cast<const LayoutController*>(ui)->Measure(axis, group)) {
                    sizes.min = std::max(sizes.min, group.min);
                    sizes.preferred = std::max(sizes.preferred, group.preferred);
                    sizes.flexible = std::max(sizes.flexible, group.flexible);
                    reported = true;
                }
                break;
            }
            case UIBehaviour::LAYOUT_ELEMENT:
                // The first enabled element wins. It is applied after the loop, so its place in
                // the list doesn't matter.
                if (!element) element = static_cast<const LayoutElement*>(ui);
                break;
            default:
                break;
        }
    }
    if (element) {
        // With a natural size of 80, an element setting only a minimum of 100 gives min 100, and
        // the last step raises preferred to 100 as well.
        if (element->minSize(axis) >= 0.0f) sizes.min = element->minSize(axis);
        if (element->preferredSize(axis) >= 0.0f) sizes.preferred = element->preferredSize(axis);
        if (element->flexibleSize(axis) >= 0.0f) sizes.flexible = element->flexibleSize(axis);
        // Even an element that sets no values makes the rectangle count as reporting.
        reported = true;
    }
    // Never less than the least it can take.
    sizes.preferred = std::max(sizes.preferred, sizes.min);
    out = sizes;
    return reported;
}

bool IgnoresLayout(const RectTransform& rt) {
    const std::vector<UIBehaviour*>* list = UIComponentsOf(rt.gameObject());
    if (!list) return false;
    for (const UIBehaviour* ui : *list) {
        // Unlike the sizes, which come from the first enabled element, one enabled element of
        // several is enough here.
        if (ui->kind() == UIBehaviour::LAYOUT_ELEMENT && ui->enabled() &&
            static_cast<const LayoutElement*>(ui)->ignoreLayout())
            return true;
    }
    return false;
}

}  // namespace Engine::UI
