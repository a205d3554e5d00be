#pragma once

#include "game/chase/ChaseTestSupport.h"

#include "PackagedPaths.h"
#include "core/Haptics/HapticsManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/police/LevelRoot.h"
#include "game/police/TimelinesController.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Resources.h"

#include <unistd.h>
#include <filesystem>
#include <string>

namespace TaserTest {

// A resources folder that links every packaged file and adds the taser
// fixtures' timelines as "Timelines/Taser/...". The caller removes it.
inline std::filesystem::path TimelineOverlay() {
    namespace fs = std::filesystem;
    const fs::path packaged = Platform::Resources::Root();
    const fs::path root =
        fs::temp_directory_path() / ("taser_overlay_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Timelines");
    for (const auto& entry : fs::directory_iterator(packaged))
        if (entry.path().filename() != "Timelines")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    if (fs::is_directory(packaged / "Timelines"))
        for (const auto& entry : fs::directory_iterator(packaged / "Timelines"))
            fs::create_symlink(entry.path(), root / "Timelines" / entry.path().filename());
    fs::create_directory_symlink(fs::path(POLICE_TEST_FIXTURES_DIR) / "game/police/taser/Timelines",
                                 root / "Timelines" / "Taser");
    return root;
}

// A chase-ready game run (physics, layer names, noting haptics) over the
// overlay, with bursts that space their pulses one frame apart, so that a
// burst is a run of frames with pulses.
class PoliceFixture : public ChaseTest::ChaseFixture {
protected:
    static constexpr double DT = 0.02;

    void SetUp() override {
        ChaseFixture::SetUp();
        m_overlay = TimelineOverlay();
        Platform::Resources::SetRoot(m_overlay.string());
        ZBHaptics::HapticsManager::SetRandomFactory([] { return [] { return 0.0; }; });
        host.SetDeltaTime(DT);
    }
    void TearDown() override {
        ZBHaptics::HapticsManager::SetRandomFactory({});
        ChaseFixture::TearDown();
        std::filesystem::remove_all(m_overlay);
    }

    void Frames(int frames) {
        for (int i = 0; i < frames; ++i)
            host.Step();
    }

    // A timeline player of a fixture timeline ("TaserEnd" plays 2 s, the
    // others 1 s).
    static Engine::TimelinePlayer& Timeline(const char* name) {
        auto* player = Engine::GameObject::Create(name)->AddComponent<Engine::TimelinePlayer>();
        EXPECT_TRUE(player->SetTimelinePath(std::string("Timelines/Taser/") + name + ".json"));
        return *player;
    }

    // A police scene of one stage: idle (the fixture timeline named), pass
    // and fail timelines, and a taser-end one when asked.
    LevelRoot& PoliceRoot(bool taserEnd, const std::string& idleTimeline = "Idle") {
        Engine::GameObject* idle = &Timeline(idleTimeline.c_str()).gameObject();
        Engine::GameObject* pass = &Timeline("Pass").gameObject();
        Engine::GameObject* fail = &Timeline("Fail").gameObject();
        Engine::GameObject* end = taserEnd ? &Timeline("TaserEnd").gameObject() : nullptr;
        std::string stage = R"({"m_idleTimeline": {"ref": ")" + idleTimeline +
                            R"(", "component": "Engine.TimelinePlayer"},
                                "m_passTimeline": {"ref": "Pass", "component": "Engine.TimelinePlayer"},
                                "m_failTimeline": {"ref": "Fail", "component": "Engine.TimelinePlayer"})";
        if (taserEnd)
            stage +=
                R"(, "m_taserEndTimeline": {"ref": "TaserEnd", "component": "Engine.TimelinePlayer"})";
        stage += "}";
        const std::string fields = R"({"m_stagesList": [)" + stage + "]}";
        auto& timelines =
            end ? GameplayTest::Build<TimelinesController>("Timelines", fields,
                                                           {idle, pass, fail, end})
                : GameplayTest::Build<TimelinesController>("Timelines", fields, {idle, pass, fail});
        return GameplayTest::Build<LevelRoot>(
            "PoliceRoot",
            R"({"m_timelineController": {"ref": "Timelines", "component": "TimelinesController"}})",
            {&timelines.gameObject()});
    }

    // The level completions asked for ("story_mode_finished" interstitials).
    long Completions() const {
        return std::count(journal.begin(), journal.end(), "interstitial story_mode_finished");
    }

    std::filesystem::path m_overlay;
};

}  // namespace TaserTest
