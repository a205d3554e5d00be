#pragma once

#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

// Helpers over the engine's transforms.
class TransformExtensions {
public:
    // Destroys every child's object, from the last child to the first (at
    // the end of the frame, as Destroy does).
    static void DestroyAllChildren(Engine::Transform& transform);
    // Deactivates every direct child, from the last to the first.
    static void DisableAllChildren(Engine::Transform& transform);

    // Puts the object on the layer; withChildren, every object below it too,
    // where an inactive one (and all under it) is passed over unless
    // includeInactive. A layer outside 0..31 is refused by the engine (logged).
    static void SetLayer(Engine::GameObject& object, int layerNumber, bool includeInactive = false,
                         bool withChildren = false);
    // The same with the layer named in the engine's layer table; an unknown
    // name is logged and changes nothing.
    static void SetLayer(Engine::GameObject& object, std::string_view layerName,
                         bool includeInactive = false, bool withChildren = false);

    // The direct children, in order; inactive ones only with includeInactive
    // (so none, unless it is set, for a parent that is itself inactive).
    static std::vector<Engine::Transform*> GetFirstLevelChildren(const Engine::Transform& parent,
                                                                 bool includeInactive);
};
