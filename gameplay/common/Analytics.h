#pragma once

#include "platform/engine/Component.h"

namespace ZBGameplay {

// Brings up the mobile analytics SDK (after its dependency check) when the game's scene starts,
// outside the two event pipelines, activates the social app again at every resume, and fixes the
// frame rate the game runs at. The analytics service and social SDKs themselves are brought up
// once, by the start-up's named-event dispatcher, before any scene object starts.
//
// Life cycle, as Engine::Component, and:
//   OnCreate            sets the engine's target frame rate to TARGET_FRAME_RATE;
//   OnFirstFrame        starts the mobile analytics SDK's dependency check;
//   OnApplicationPause  on resume, activates the social app again when its SDK is up.
class Analytics final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.Analytics";
    static constexpr int TARGET_FRAME_RATE = 60;
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace ZBGameplay
