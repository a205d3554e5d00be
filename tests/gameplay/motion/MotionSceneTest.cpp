/*
 * Loads the "Motion" scene and checks that its splines, riders, patterns and drawers work together
 * as set up in the file. Load() has to come first in a test: it steps one frame, which completes
 * the load and runs the components once, and it fills the object pointers that the tests use. The
 * expected values count from that frame, at 0.25 s a frame, so an extra step would shift them.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/motion/Pattern.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineDrawer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;

namespace {

class MotionSceneTest : public GameplayTest::GameplayFixture {
protected:
    // The function returns void because the ASSERT macros need that.
    void Load() {
        // The capture begins before the load, so that a message logged while loading or in the
        // first frame fails the test.
        Platform::LogCapture log;
        bool loaded = false;
        // The callback writes to a local variable by reference. It is run by the step below, while
        // that variable still exists.
        Engine::SceneManager::LoadScene("Motion", Engine::LoadSceneMode::Additive,
                                        [&](Engine::Scene, bool ok) { loaded = ok; });
        frames.Step();  // loads, then the first frame of its components
        ASSERT_TRUE(loaded);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().message;
        track = GameObject::Find("Track");
        rider = GameObject::Find("Track/Rider");
        lift = GameObject::Find("Lift");
        ASSERT_TRUE(track && rider && lift);
    }

    // Plain pointers into the loaded scene, null until Load() finds the objects; the fixture does
    // not own them.
    GameObject* track = nullptr;
    GameObject* rider = nullptr;
    GameObject* lift = nullptr;
};

TEST_F(MotionSceneTest, ASplineAPlacerAPatternAndAMovementRunFromTheFile) {
    Load();
    const Vector3 along = Quaternion::Euler(0, 90, 0) * Vector3(1, 0, 0);  // (0, 0, -1)

    // Four markers, at t = 0, 1/4, 2/4, 3/4 of the two-curve line, facing along it.
    std::vector<const Engine::Transform*> markers;
    // The track has other children, such as the rider, so the markers are picked out by name.
    for (int i = 0; i < track->transform().childCount(); ++i) {
        const Engine::Transform* child = track->transform().GetChild(i);
        if (child->gameObject().name() == "Marker") markers.push_back(child);
    }
    ASSERT_EQ(markers.size(), 4u);
    // The line is 6 units long, so a quarter of it is 1.5: marker 3 stands 4.5 along, at (10, 0,
    // -4.5).
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i]->position(),
                  Vector3(10, 0, 0) + along * (1.5f * static_cast<float>(i)))
            << i;
        EXPECT_EQ(markers[i]->forward(), along) << i;
    }

    // The lift's pattern: up over 1 s, a 0.5 s pause, growing over 1 s, then
    // the same back (ping-pong). Its first frame counted 0.25 s already.
    std::vector<float> heights;
    std::vector<float> scales;
    // Counting starts at 2 because Load() already ran frame 1.
    for (int frame = 2; frame <= 24; ++frame) {
        frames.Step();
        heights.push_back(lift->transform().localPosition().y);
        scales.push_back(lift->transform().localScale().x);
        // The rider stays on the line and faces along it, whichever way it runs.
        const Engine::Transform& r = rider->transform();
        EXPECT_NEAR(r.position().x, 10.0f, 1e-4f) << frame;
        EXPECT_NEAR(r.position().y, 0.0f, 1e-4f) << frame;
        EXPECT_LE(r.position().z, 1e-4f) << frame;
        EXPECT_GE(r.position().z, -6.0f - 1e-4f) << frame;
        // The rider may face either way along the line, so the dot product may be 1 or -1 and its
        // absolute value is compared.
        EXPECT_NEAR(std::fabs(Vector3::Dot(r.forward(), along)), 1.0f, 1e-4f) << frame;
    }
    // After frame k the pattern has run 0.25 k seconds.
    auto at = [](const std::vector<float>& values, int frame) { return values[frame - 2]; };
    // Traced at 0.25 s a frame: frame 2 is 0.5 s, halfway up; frame 8 is 2 s, halfway through
    // growing; frame 12 is 3 s, halfway through shrinking; frame 18 is 4.5 s, halfway down; frame
    // 22 is 5.5 s, halfway up again.
    EXPECT_FLOAT_EQ(at(heights, 2), 1.0f);
    EXPECT_FLOAT_EQ(at(heights, 4), 2.0f);
    EXPECT_FLOAT_EQ(at(scales, 6), 1.0f) << "pausing";
    EXPECT_FLOAT_EQ(at(scales, 8), 1.5f);
    EXPECT_FLOAT_EQ(at(scales, 12), 1.5f) << "shrinking back";
    EXPECT_FLOAT_EQ(at(heights, 16), 2.0f);
    EXPECT_FLOAT_EQ(at(heights, 18), 1.0f) << "coming down";
    EXPECT_FLOAT_EQ(at(heights, 22), 1.0f) << "and up again";

    // The rider ping-pongs along the whole spline, 2 s each way: there, back, there.
    EXPECT_EQ(rider->transform().localPosition(), Vector3(6, 0, 0));
}

TEST_F(MotionSceneTest, TheSplineAndTheLiftsPathAreDrawn) {
    Load();
    const auto* drawer = track->GetComponent<ZBGameplay::SplineDrawer>();
    const auto* spline = track->GetComponent<ZBGameplay::Spline>();
    ASSERT_TRUE(drawer && spline);
    const Engine::LineRenderer* line = drawer->LineRender();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->positions().size(), 41u);
    // The template's line draws in its own space, under the turned track.
    const Vector3 along = Quaternion::Euler(0, 90, 0) * Vector3(1, 0, 0);
    // Every tenth of the 41 points is sampled. Point 10 should lie 10 * 6 / 40 = 1.5 along the
    // line, and point 40 at its end.
    for (std::size_t k = 0; k < 41; k += 10) {
        const Vector3 world = line->transform().TransformPoint(line->positions()[k]);
        EXPECT_NEAR(world.x, 10.0f, 1e-4f) << k;
        EXPECT_NEAR(world.y, 0.0f, 1e-4f) << k;
        EXPECT_NEAR(Vector3::Dot(world - Vector3(10, 0, 0), along),
                    static_cast<float>(k) * 6.0f / 40.0f, 1e-3f)
            << k;
    }

    const std::vector<Engine::LineRenderer*> paths =
        lift->GetComponentsInChildren<Engine::LineRenderer>();
    // The lift's pause and its scale movement get no line.
    ASSERT_EQ(paths.size(), 1u) << "one line for the one position movement";
    EXPECT_EQ(paths[0]->positions(), (std::vector<Vector3>{{0, 0, 0}, {0, 2, 0}}));
    ASSERT_NE(paths[0]->sharedMaterial(), nullptr);
    EXPECT_EQ(paths[0]->sharedMaterial()->color(), Engine::Color(1, 1, 0, 1));
}

TEST_F(MotionSceneTest, AnotherLiftFromTheTemplateRunsOnItsOwn) {
    Load();
    GameObject* other = Engine::Templates::Instantiate("Prefabs/Lift");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->GetComponent<ZBGameplay::Pattern>(), nullptr);
    EXPECT_EQ(other->GetComponents<ZBGameplay::PatternMovement>().size(), 3u);
    // The new lift has run 0.5 s and stands at 1.0, while the first, one frame ahead at 0.75 s,
    // stands at 1.5. Shared state between them would break one of the two values.
    frames.RunFrames(2);  // its first frame, then one more
    EXPECT_FLOAT_EQ(other->transform().localPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(lift->transform().localPosition().y, 1.5f);
}

}  // namespace
