#pragma once

#include "game/flow/FakeSplashScreen.h"

#include <string>

// The splash gate of a game whose first scene is the police scene: as
// FakeSplashScreen, but it opens on KeldorCopSceneLoadedEvent only (and on
// a failed level-scene load).
class GameFakeSplash final : public FakeSplashScreen {
public:
    static constexpr const char* TYPE_NAME = "GameFakeSplash";
    static void RegisterType();

protected:
    bool HearsLevelGenerated() const override { return false; }

private:
    std::string m_loadingText;  // set in the editor; not shown
};
