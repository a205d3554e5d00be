/*
 * Registers the level asset's fields by name and answers the values that come from outside the
 * asset: the speed factor from the settings, the two texts from localisation. The getters look
 * these up at each call and store nothing in the level.
 */
#include "game/flow/LevelData.h"

#include "core/Zembra.h"
#include "platform/engine/ComponentRegistry.h"
#include "settings/GameSettings.h"

void LevelData::RegisterType() {
    Engine::ComponentRegistry::RegisterData<LevelData>(TYPE_NAME)
        .Field("clientID", &LevelData::clientID)
        .Field("chaseScene", &LevelData::chaseScene)
        .Field("policeScene", &LevelData::policeScene)
        .Field("lightingData", &LevelData::lightingData)
        .Field("isNightTime", &LevelData::isNightTime)
        .Field("playerStartDistance", &LevelData::playerStartDistance)
        .Field("levelSpeedMultiplier", &LevelData::levelSpeedMultiplier)
        .Field("dispatchText", &LevelData::dispatchText)
        .Field("dispatchTextLocalisedKey", &LevelData::dispatchTextLocalisedKey)
        .Field("caseSolvedText", &LevelData::caseSolvedText)
        .Field("caseSolvedLocalisedKey", &LevelData::caseSolvedLocalisedKey)
        .Field("localisationKeyPrefix", &LevelData::localisationKeyPrefix)
        .Field("decisionsList", &LevelData::decisionsList);
}

// With 1.5 in the settings and 0.8 in the asset the answer is 1.5; the asset's 0.8 counts only
// while no settings document is held.
float LevelData::GetLevelSpeedMultiplier() const {
    const auto settings = Zembra::GetGameSettings();
    if (!settings) return levelSpeedMultiplier;
    // A document without the gameplay section reads as the section's default, 1.
    return settings->gameplaySettings ? settings->gameplaySettings->levelSpeedMutliplier : 1.0f;
}

// Goes by the key alone; dispatchText is no fallback here.
std::string LevelData::GetLocalisedDispatchText() const {
    return Zembra::GetLocalisedText(dispatchTextLocalisedKey);
}

std::string LevelData::GetLocallisedCaseSolvedText() const {
    return Zembra::GetLocalisedText(caseSolvedLocalisedKey);
}
