#pragma once

namespace Engine {
class Transform;
}

// Helpers over the engine's transforms.
class TransformExtensions {
public:
    // Destroys every child's object, from the last child to the first (at
    // the end of the frame, as Destroy does).
    static void DestroyAllChildren(Engine::Transform& transform);
};
