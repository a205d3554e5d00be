#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine {
class SkinnedMeshRenderer;
}

// An authoring action: re-binds the skinned clothing mesh on its object to
// another character's skeleton, bone by bone name. A bone the target lacks
// leaves its slot empty and is logged by name.
class ClothingFix final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ClothingFix";
    static void RegisterType();

    void Fix();

    Engine::Ref<Engine::SkinnedMeshRenderer> targetSkin;
};
