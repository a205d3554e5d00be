/*
 * Moves a skinned clothing mesh onto another character's skeleton by bone name: the target's bones
 * go into a name map, then each clothing slot is looked up there, and the resulting list replaces
 * the mesh's bones in a single call. Both lists are logged, one bone per line.
 */
#include "game/components/ClothingFix.h"

#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <map>
#include <string>
#include <vector>

void ClothingFix::RegisterType() {
    Engine::ComponentRegistry::Register<ClothingFix>(TYPE_NAME).Field("targetSkin",
                                                                      &ClothingFix::targetSkin);
}

void ClothingFix::Fix() {
    Engine::SkinnedMeshRenderer* target = targetSkin.Get();
    auto* clothing = GetComponent<Engine::SkinnedMeshRenderer>();
    if (!target || !clothing) {
        Platform::Log::Warning("game", "ClothingFix on '{}': no target skin or no clothing mesh",
                               gameObject().name());
        return;
    }
    std::map<std::string, Engine::Transform*> byName;
    std::string listed = "Get Bones";
    for (Engine::Transform* bone : target->bones()) {
        if (!bone) continue;
        // When two target bones share a name the first one listed wins, since emplace leaves an
        // existing entry alone.
        byName.emplace(bone->gameObject().name(), bone);
        listed += "\n" + bone->gameObject().name();
    }
    Platform::Log::Info("game", "{}", listed);

    std::vector<Engine::Transform*> mapped;
    listed = "Add Bones";
    for (Engine::Transform* bone : clothing->bones()) {
        const std::string name = bone ? bone->gameObject().name() : std::string();
        const auto found = byName.find(name);
        if (found == byName.end()) {
            Platform::Log::Warning("game", "Unable to map bone \"{}\" to target skeleton.", name);
            // The null holds the slot's place: skin weights refer to bones by index, so leaving
            // the slot out would shift the ones after it.
            mapped.push_back(nullptr);
        } else {
            mapped.push_back(found->second);
        }
        listed += "\n" + name;
    }
    Platform::Log::Info("game", "{}", listed);
    clothing->SetBones(mapped);
}
