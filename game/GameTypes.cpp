/*
 * Connects the game layer to the engine and the gameplay toolkit. Component types are collected in
 * one internal function, whose address goes to the component registry as a static registration,
 * while the toolkit binding is filled in directly when RegisterGameTypes runs. Some entries are
 * free functions that stand for a whole group of types, and the server records go to a separate
 * factory under their object type. RegisterGameTypes then calls the entry functions of three
 * neighbouring groups, so one call covers them all.
 */
#include "game/GameTypes.h"

#include "game/PeripheryTypes.h"
#include "game/audio/GameEventSound.h"
#include "game/chase/Car.h"
#include "game/chase/CarChaseAnalytics.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/ChaseSceneTypes.h"
#include "game/chase/CopCarDriveUI.h"
#include "game/chase/EndOfLevelTrigger.h"
#include "game/flow/AssetsConfig.h"
#include "game/flow/Decision.h"
#include "game/flow/FakeSplashScreen.h"
#include "game/flow/GameFakeSplash.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameplayConfig.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/flow/Level.h"
#include "game/flow/LevelCompleteAnalytics.h"
#include "game/flow/LevelData.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelOrder.h"
#include "game/flow/LightingScriptable.h"
#include "game/flow/PopUpTransition.h"
#include "game/flow/ProjectCosmeticData.h"
#include "game/flow/ProjectServerInterface.h"
#include "game/flow/SaveData/ProjectSaveDataInterface.h"
#include "game/flow/SceneLighting.h"
#include "game/levelend/LevelEndTypes.h"
#include "game/levelend/ProgressRewardTypes.h"
#include "game/officer/OfficerTypes.h"
#include "game/police/PoliceSceneTypes.h"
#include "game/screens/GameOverScreen.h"
#include "game/screens/GameScreen.h"
#include "game/screens/LevelProgressUI.h"
#include "game/screens/LevelSelectScreen.h"
#include "game/screens/LocalisedText.h"
#include "game/screens/StartScreen.h"
#include "game/screens/SunControl.h"
#include "game/screens/TopBarPip.h"
#include "game/screens/TopBarUI.h"
#include "game/screens/UpgradeCameras.h"
#include "game/screens/UpgradeScreen.h"
#include "game/tools/DebugSettingsManager.h"
#include "game/tools/SmallComponents.h"
#include "game/upgrades/CarCosmeticAnalytics.h"
#include "game/upgrades/CarUpgradeController.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "game/upgrades/UpgradeCarItemButton.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/ComponentRegistry.h"
#include "server/ServerObjectFactory.h"

// Registered by name alone: no Field call follows, so this registration names no member to be
// filled from a file.
void ProjectSaveDataInterface::RegisterType() {
    Engine::ComponentRegistry::Register<ProjectSaveDataInterface>(TYPE_NAME);
}

namespace {

// Runs when the component registry calls it, not as a direct step of RegisterGameTypes. A new game
// component needs its line here or in one of the group functions, so that the registry learns its
// type name.
void RegisterNow() {
    ProjectSaveDataInterface::RegisterType();
    Decision::RegisterType();
    LightingScriptable::RegisterType();
    LevelData::RegisterType();
    GameSceneManager::RegisterType();
    PopUpTransition::RegisterType();
    LevelManager::RegisterType();
    RegisterOfficerTypes();  // officer selection and cosmetics
    DebugSettingsManager::RegisterType();
    SceneLighting::RegisterType();
    SunControl::RegisterType();
    GameManager::RegisterType();
    FakeSplashScreen::RegisterType();
    GameFakeSplash::RegisterType();
    ChaseLevel::RegisterType();
    Car::RegisterType();
    CarPlayer::RegisterType();
    CarManager::RegisterType();
    EndOfLevelTrigger::RegisterType();
    CopCarDriveUI::RegisterType();
    CarChaseAnalytics::RegisterType();
    LevelCompleteAnalytics::RegisterType();
    CarUpgradeManager::RegisterType();
    CarUpgradeController::RegisterType();
    UpgradeCameras::RegisterType();
    UpgradeCarItemButton::RegisterType();
    UpgradeScreen::RegisterType();
    CarCosmeticAnalytics::RegisterType();
    GameplayConfig::RegisterType();
    AssetsConfig::RegisterType();
    ProjectCosmeticData::RegisterType();
    ProjectServerInterface::RegisterType();
    GameServerInterface::RegisterType();
    RegisterSmallGameComponents();
    GameEventSound::RegisterType();
    RegisterChaseSceneTypes();
    RegisterPoliceSceneTypes();
    LocalisedText::RegisterType();
    TopBarPip::RegisterType();
    TopBarUI::RegisterType();
    LevelProgressUI::RegisterType();
    StartScreen::RegisterType();
    GameScreen::RegisterType();
    GameOverScreen::RegisterType();
    LevelSelectScreen::RegisterType();
    // Layer names are no component type, but they are set up in the same pass and so are in place
    // once this function returns.
    Layers::RegisterLayerNames();
    // The level records, so that cached and packaged ones are read back.
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::Level>(
        GameRequests::Level::OBJECT_TYPE);
    ZBServer::ServerObjectFactory::RegisterType<GameRequests::LevelOrder>(
        GameRequests::LevelOrder::OBJECT_TYPE);
}

// What the gameplay toolkit uses of the game.
void BindGameplayToolkit() {
    // Held by reference, since the assignments below would otherwise change only a local copy and
    // not the shared binding.
    ZBGameplay::GameBinding& binding = ZBGameplay::GameBinding::Get();
    // Only the addresses are stored, so the toolkit and the game work on the same event objects:
    // this is the GameStarted that LevelCompleteAnalytics subscribes to.
    binding.gameStarted = &GameplayEvents::GameStarted;
    binding.levelGenerated = &GameplayEvents::LevelGeneratedEvent;
}

}  // namespace

void RegisterGameTypes() {
    // Passes the function's address instead of calling it, which leaves the moment of registration
    // to the registry.
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    BindGameplayToolkit();
    RegisterProgressRewardTypes();  // progress rewards
    RegisterLevelEndTypes();        // level-complete screen and reward panel
    // Adds a static registration of its own and sets makeLevelData on the same binding.
    // BindGameplayToolkit writes other members, so neither call overwrites the other.
    RegisterPeripheryTypes();       // level sources, indicators, tools, small components
}
