#pragma once

#include "platform/engine/Component.h"

namespace ZBGameplay {

// Brings up the outside analytics services when the game's scene starts, outside the two event
// pipelines: the analytics service SDK, the mobile analytics SDK (after its dependency check) and
// the social SDK, whose app is activated once it is up and again at every resume. It also fixes
// the frame rate the game runs at.
//
// Life cycle, as Engine::Component, and:
//   OnCreate            sets the engine's target frame rate to TARGET_FRAME_RATE;
//   OnFirstFrame        starts the three SDKs;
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
