/*
 * Walks the children of a transform to destroy, deactivate, relayer or collect them. Only the
 * layer change goes deeper than the direct children, through the recursive SetLayerBelow. The
 * overload that takes a layer name resolves it to a number and hands over to the numeric one.
 */
#include "game/tools/TransformExtensions.h"

#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"

namespace {

void SetLayerBelow(Engine::Transform& transform, int layer, bool includeInactive) {
    for (int i = 0; i < transform.childCount(); ++i) {
        Engine::Transform* child = transform.GetChild(i);
        if (!child) continue;
        Engine::GameObject& object = child->gameObject();
        // An object under an inactive parent is itself inactive in the hierarchy, so skipping the
        // whole branch misses no active object.
        if (!includeInactive && !object.activeInHierarchy()) continue;
        object.SetLayer(layer);
        SetLayerBelow(*child, layer, includeInactive);
    }
}

}  // namespace

void TransformExtensions::DestroyAllChildren(Engine::Transform& transform) {
    // Counting down keeps the indexes still to be visited valid even if a child leaves the list
    // during the loop.
    for (int i = transform.childCount() - 1; i >= 0; --i) {
        if (Engine::Transform* child = transform.GetChild(i))
            Engine::GameObject::Destroy(&child->gameObject());
    }
}

void TransformExtensions::DisableAllChildren(Engine::Transform& transform) {
    for (int i = transform.childCount() - 1; i >= 0; --i) {
        if (Engine::Transform* child = transform.GetChild(i)) child->gameObject().SetActive(false);
    }
}

void TransformExtensions::SetLayer(Engine::GameObject& object, int layerNumber,
                                   bool includeInactive, bool withChildren) {
    // The object itself is changed even when it is inactive; includeInactive matters only for
    // those below it.
    object.SetLayer(layerNumber);
    if (withChildren) SetLayerBelow(object.transform(), layerNumber, includeInactive);
}

void TransformExtensions::SetLayer(Engine::GameObject& object, std::string_view layerName,
                                   bool includeInactive, bool withChildren) {
    const int layer = Engine::LayerMask::NameToLayer(layerName);
    // A negative number means the name was not found. Returning here leaves the children unchanged
    // too.
    if (layer < 0) {
        Platform::Log::Warning("TransformExtensions", "no layer is named \"{}\"; \"{}\" keeps {}",
                               layerName, object.name(), object.layer());
        return;
    }
    SetLayer(object, layer, includeInactive, withChildren);
}

std::vector<Engine::Transform*> TransformExtensions::GetFirstLevelChildren(
    const Engine::Transform& parent, bool includeInactive) {
    std::vector<Engine::Transform*> children;
    for (int i = 0; i < parent.childCount(); ++i) {
        Engine::Transform* child = parent.GetChild(i);
        if (child && (includeInactive || child->gameObject().activeInHierarchy()))
            children.push_back(child);
    }
    return children;
}
