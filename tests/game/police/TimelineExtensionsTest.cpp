/*
 * Checks TimelineExtensions::TryGetAnimClip against a fixture timeline played over named objects.
 * SetUp resets the host, points the resource root at the test fixtures and registers the animation
 * types before it creates the objects and hands the player its timeline. The parameterised cases
 * then look an object up by name and compare the clip's name and length, or expect no clip. The
 * last test covers a null player, a null object and a player that was given no timeline.
 */
#include "game/police/TimelineExtensions.h"

#include "PackagedPaths.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/TimelinePlayer.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <string>

namespace {

// A director playing Timelines/TwoClips over a cop, a suspect, a prop with
// no animator and a bystander no track names.
class TimelineExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/game/police/timeline");
        Engine::RegisterAnimTypes();
        // All three get the same three states, so a difference between their results comes from
        // the timeline's tracks and not from the controller.
        for (const char* name : {"Cop", "Suspect", "Bystander"}) {
            auto* g = Engine::GameObject::Create(name);
            auto* a = g->AddComponent<Engine::Animator>();
            a->SetController(
                Engine::AnimatorController::FromJson({{"layers",
                                                       {{{"states",
                                                          {{{"name", "Cop-Shoot"}},
                                                           {{"name", "Cop-Draw"}},
                                                           {{"name", "Suspect-Walk"}}}}}}}},
                                                     name));
            m_objects[name] = g;
        }
        m_objects["Prop"] = Engine::GameObject::Create("Prop");
        m_player = Engine::GameObject::Create("Director")->AddComponent<Engine::TimelinePlayer>();
        // A fatal failure here makes gtest skip the test body, so no case runs on a player without
        // its timeline.
        ASSERT_TRUE(m_player->SetTimelinePath("Timelines/TwoClips"));
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        Platform::Resources::Reset();
    }

    Engine::HeadlessHost host{0.1};
    // Borrowed pointers, keyed by object name. The cases read them with at(), which throws for a
    // name SetUp did not create.
    std::map<std::string, Engine::GameObject*> m_objects;
    Engine::TimelinePlayer* m_player = nullptr;
};

struct ClipCase {
    const char* name;
    const char* object;
    const char* clip;  // null: none
    float length;
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class TryGetAnimClipTest : public TimelineExtensionsTest,
                           public ::testing::WithParamInterface<ClipCase> {};

TEST_P(TryGetAnimClipTest, GivesTheLastClipOfTheObjectsTracks) {
    const ClipCase& c = GetParam();
    const auto clip = TimelineExtensions::TryGetAnimClip(m_player, m_objects.at(c.object));
    // Returning here keeps the null name out of the comparison below; the length of such a row is
    // not read.
    if (!c.clip) {
        EXPECT_FALSE(clip.has_value());
        return;
    }
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->name, c.clip);
    EXPECT_FLOAT_EQ(clip->length, c.length);
}

// The Cop row expects the later of its two clips, and the Suspect row shows that a clip of length
// 0 still counts as found.
INSTANTIATE_TEST_SUITE_P(
    Cases, TryGetAnimClipTest,
    ::testing::Values(ClipCase{"second_of_two_clips", "Cop", "Cop-Draw", 0.7f},
                      ClipCase{"one_clip_of_its_own_length", "Suspect", "Suspect-Walk", 0.0f},
                      ClipCase{"no_track_for_the_object", "Bystander", nullptr, 0.0f},
                      ClipCase{"track_without_an_animator", "Prop", nullptr, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimelineExtensionsTest, NoneWithoutATimelineOrObject) {
    EXPECT_FALSE(TimelineExtensions::TryGetAnimClip(nullptr, m_objects.at("Cop")).has_value());
    EXPECT_FALSE(TimelineExtensions::TryGetAnimClip(m_player, nullptr).has_value());
    // Cop has an animator and a track elsewhere, so the timeline is the one thing this player
    // lacks.
    auto* empty = Engine::GameObject::Create("Empty")->AddComponent<Engine::TimelinePlayer>();
    EXPECT_FALSE(TimelineExtensions::TryGetAnimClip(empty, m_objects.at("Cop")).has_value());
}

}  // namespace
