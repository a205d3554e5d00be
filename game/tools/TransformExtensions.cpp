#include "game/tools/TransformExtensions.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

void TransformExtensions::DestroyAllChildren(Engine::Transform& transform) {
    for (int i = transform.childCount() - 1; i >= 0; --i) {
        if (Engine::Transform* child = transform.GetChild(i))
            Engine::GameObject::Destroy(&child->gameObject());
    }
}
