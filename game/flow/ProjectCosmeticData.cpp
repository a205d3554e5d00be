/*
 * Registers the cosmetic item under one type name with both the engine's data types and the
 * cosmetic catalogue.
 */
#include "game/flow/ProjectCosmeticData.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFieldCodecs.h"

void ProjectCosmeticData::RegisterType() {
    Engine::ComponentRegistry::RegisterData<ProjectCosmeticData>(TYPE_NAME)
        .Field("clientID", &ProjectCosmeticData::clientID)
        .Field("localKey", &ProjectCosmeticData::localKey)
        .Field("gameObject", &ProjectCosmeticData::gameObject)
        .Field("displayImage", &ProjectCosmeticData::displayImage)
        .Field("buttonImage", &ProjectCosmeticData::buttonImage)
        .Field("icon", &ProjectCosmeticData::icon)
        .Field("vip", &ProjectCosmeticData::vip);
    // The ProjectCosmeticDataPtr codec loads a path through CosmeticAssets and rejects items that
    // do not cast to this type.
    ZBGameplay::CosmeticAssets::RegisterItemType<ProjectCosmeticData>(TYPE_NAME);
}
