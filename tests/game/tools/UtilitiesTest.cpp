// The game's static helpers: the maths, list, colour and random-point edge
// cases as one table, weighted and avoiding draws against scripted random sources, the
// canvas conversions through a real camera, transform and object look-ups,
// one-call tweens outliving their caller, and the debug switches.

#include "gameplay/GameplayTestSupport.h"

#include "game/flow/GameDebugEvents.h"
#include "game/tools/AutoExtensions.h"
#include "game/tools/ColliderExtension.h"
#include "game/tools/DebugSettingsManager.h"
#include "game/tools/GameObjectExtensions.h"
#include "game/tools/InputExtension.h"
#include "game/tools/ListExtensions.h"
#include "game/tools/MathHelper.h"
#include "game/tools/TransformExtensions.h"
#include "gameplay/controls/CanvasPositioningExtensions.h"
#include "platform/camera/Camera.h"
#include "platform/device/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Random.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::Quaternion;
using Engine::Vector3;
using ::testing::ElementsAre;

// Replays the given draws in turn (the last one for ever), counting them.
struct ScriptedSource {
    // Must hold at least one value: the replay index is capped at size - 1, which would be -1 for
    // an empty script.
    std::vector<int> draws;
    // Goes on counting after the script has run out, so it gives the true number of draws.
    int calls = 0;
    int Range(int minInclusive, int maxExclusive) {
        // With the draws 0, 0, 2 the calls read entries 0, 1, 2 and then stay on entry 2.
        const int at = std::min<int>(calls++, static_cast<int>(draws.size()) - 1);
        const int draw = draws[static_cast<std::size_t>(at)];
        // Checks the script against the range the caller asks for, so a scripted value that a real
        // source could not give fails the test.
        EXPECT_GE(draw, minInclusive);
        EXPECT_LT(draw, maxExclusive);
        return draw;
    }
};

// Every weighted draw from the lowest to the highest value the source can give.
constexpr int WEIGHT_STEPS = 1 << 24;

// ---- The edge cases, one table -------------------------------------------

struct EdgeCase {
    // Doubles as the test's name, so it must be unique and free of spaces and punctuation.
    const char* name;
    // Answers of different types become a double, so one comparison serves them: true turns into
    // 1, and integers up to 2^53 stay exact.
    std::function<double()> got;
    double expected;
};
// Lets a failure show the case's name; the struct holds a function object, whose bytes would tell
// a reader nothing.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

double RoundedZ(float degrees, float precision) {
    return MathHelper::RoundRotation2D(Quaternion::Euler(0.0f, 0.0f, degrees), precision)
        .eulerAngles()
        .z;
}

// Bit i set for each entry Fill changed.
double FilledEntries(int start, int end) {
    // Seven zeros; Fill writes ones over part of them.
    std::vector<int> list(7, 0);
    ListExtensions::Fill(list, 1, start, end);
    double mask = 0;
    // Entry i adds 2 to the power i, so one number tells exactly which entries changed. Start 2
    // and end 4 give 4 + 8 + 16 = 28, which shows that the end index is included.
    for (std::size_t i = 0; i < list.size(); ++i)
        mask += list[i] * std::ldexp(1.0, static_cast<int>(i));
    return mask;
}

// Draws that did not give the third item of weights 0, 0, 1.
double WeightedMisses(const std::function<char()>& draw, int draws) {
    // Takes the draw as a function, so the same count works for the real generator and for
    // scripted sources.
    int misses = 0;
    for (int i = 0; i < draws; ++i)
        misses += draw() != 'c';
    return misses;
}

const std::vector<char> ABC{'a', 'b', 'c'};
// The weight sits entirely on 'c', so 'a' or 'b' can come up only if an item of zero weight was
// picked.
const std::vector<float> ZERO_ZERO_ONE{0.0f, 0.0f, 1.0f};

// Shuffles two equal lists from the same seed. The second half of the result rules out a shuffle
// that leaves the list as it was, which would also make the two lists agree.
double SeededShufflesAgree() {
    std::vector<int> first{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, second = first;
    Engine::Random::InitState(1234);
    ListExtensions::Shuffle(first);
    Engine::Random::InitState(1234);
    ListExtensions::Shuffle(second);
    return first == second && first != std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

// 1 when a thousand draws all lie in the box and reach each eighth of it.
double DrawsFillTheBox() {
    // A fixed seed gives the same thousand points in each run, so the result cannot change by
    // chance.
    Engine::Random::InitState(7);
    const Engine::Bounds box({1, 2, 3}, {4, 6, 8});
    std::set<int> eighths;
    for (int i = 0; i < 1000; ++i) {
        const Vector3 p = ColliderExtension::RandomPointInBounds(box);
        // The faces of the box count as inside, since a point on the edge of the range is a
        // permitted draw.
        const Vector3 lo = box.min(), hi = box.max();
        if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z)
            return 0;
        // Numbers the eighths 0 to 7 with one bit per axis: above the centre in x and z but not in
        // y gives 1 + 4 = 5. The set then has eight members just when no eighth was missed.
        eighths.insert((p.x > box.center.x) + 2 * (p.y > box.center.y) + 4 * (p.z > box.center.z));
    }
    return eighths.size() == 8;
}

// The farthest of a thousand draws in a sphere of radius 1.5 whose object
// stands at (10, 0, 0) scaled 2 along x (the radius scales by x alone).
double FarthestDrawInTheScaledSphere() {
    Engine::Random::InitState(7);
    // The object is placed away from the origin and scaled unevenly, so a helper that forgot the
    // position, or scaled by another axis, would give a different distance.
    Engine::GameObject* object = Engine::GameObject::Create("Sphere");
    object->transform().SetPosition({10, 0, 0});
    object->transform().SetLocalScale({2, 1, 1});
    auto* sphere = object->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(1.5f);
    float farthest = 0.0f;
    for (int i = 0; i < 1000; ++i)
        farthest = std::max(
            farthest,
            Vector3::Distance(ColliderExtension::RandomPointInSphere(*sphere), {10, 0, 0}));
    // This case runs without a scene fixture or frames, so the object is removed at once and not
    // left for the tests that follow.
    Engine::GameObject::DestroyImmediate(object);
    // The limit is 1.5 * 2 = 3, and random points come close to it without landing on it. One
    // decimal is kept, so a farthest draw of 2.97 counts as 3.0, while points outside the radius
    // by 0.05 or more still fail.
    return std::round(farthest * 10.0f) / 10.0f;
}

// Has no set-up of its own, so a case must seed the generator and clean up objects itself.
class EdgeCaseTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCaseTest, GivesTheKnownAnswer) {
    // One tolerance covers the table: it absorbs float rounding in the angles and is far smaller
    // than the step between two integer answers.
    EXPECT_NEAR(GetParam().got(), GetParam().expected, 1e-3);
}

// The lambdas run inside the tests, not while the table is being built, so seeds and objects
// belong to their own case. Some answers need working out. 340 degrees is -20, which clamps to -10
// and is returned as 350. 2 to the power 64 is one more than 64 bits can hold, so it wraps to 0.
// Index 5 of five entries wraps to 0 but clamps to 4. Filling from 5 to 40 reaches entries 5 and 6
// alone, giving 32 + 64.
INSTANTIATE_TEST_SUITE_P(
    Utilities, EdgeCaseTest,
    ::testing::Values(
        EdgeCase{"NormalizeAngleOfMinus30", [] { return MathHelper::NormalizeAngle(-30.0f); },
                 330.0},
        EdgeCase{"NormalizeAngleOf725", [] { return MathHelper::NormalizeAngle(725.0f); }, 5.0},
        EdgeCase{"NormalizeAngleOfAHairBelowZeroStaysBelow360",
                 [] { return MathHelper::NormalizeAngle(-1e-6f) < 360.0f; }, 1.0},
        EdgeCase{"ClampAngle350InMinus10To10Keeps350",
                 [] { return MathHelper::ClampAngle(350.0f, -10.0f, 10.0f); }, 350.0},
        EdgeCase{"ClampAngle340InMinus10To10GoesTo350",
                 [] { return MathHelper::ClampAngle(340.0f, -10.0f, 10.0f); }, 350.0},
        EdgeCase{"RoundRotation2DTieGoesUp", [] { return RoundedZ(22.5f, 15.0f); }, 30.0},
        EdgeCase{"RoundRotation2D20GoesTo15", [] { return RoundedZ(20.0f, 15.0f); }, 15.0},
        EdgeCase{"LongPower2To10", [] { return MathHelper::LongPower(2, 10); }, 1024.0},
        EdgeCase{"LongPower7To0", [] { return MathHelper::LongPower(7, 0); }, 1.0},
        EdgeCase{"LongPowerNegativeBase", [] { return MathHelper::LongPower(-3, 3); }, -27.0},
        EdgeCase{"LongPowerWrapsPast64Bits", [] { return MathHelper::LongPower(2, 64); }, 0.0},
        EdgeCase{"WrapIndex5Of5", [] { return ListExtensions::WrapIndex(std::vector<int>(5), 5); },
                 0.0},
        EdgeCase{"ClampIndex5Of5",
                 [] { return ListExtensions::ClampIndex(std::vector<int>(5), 5); }, 4.0},
        EdgeCase{"FillStart2End4SetsEntries2To4", [] { return FilledEntries(2, 4); }, 4 + 8 + 16},
        EdgeCase{"FillPastTheEndStopsAtTheEnd", [] { return FilledEntries(5, 40); }, 32 + 64},
        EdgeCase{"WeightsZeroZeroOneAlwaysThird",
                 [] {
                     // Seeded, as this case uses the real generator; the two cases after it script
                     // the ends of the range, which random draws would rarely hit.
                     Engine::Random::InitState(99);
                     return WeightedMisses(
                         [] { return ListExtensions::GetRandomWithWeights(ABC, ZERO_ZERO_ONE); },
                         2000);
                 },
                 0.0},
        EdgeCase{"WeightsZeroZeroOneThirdWhenTheSourceGivesZero",
                 [] {
                     // The lowest draw is where an item of zero weight is most easily picked by
                     // mistake: a point of exactly 0 would already be reached by the first item's
                     // running sum of 0.
                     return WeightedMisses(
                         [] {
                             return ListExtensions::GetRandomWithWeights(ABC, ZERO_ZERO_ONE,
                                                                         ScriptedSource{{0}});
                         },
                         1);
                 },
                 0.0},
        EdgeCase{"WeightsZeroZeroOneThirdWhenTheSourceGivesItsTop",
                 [] {
                     // The highest draw stands for the whole sum, so the last item must include
                     // its upper edge, or no item would be found.
                     return WeightedMisses(
                         [] {
                             return ListExtensions::GetRandomWithWeights(
                                 ABC, ZERO_ZERO_ONE, ScriptedSource{{WEIGHT_STEPS - 1}});
                         },
                         1);
                 },
                 0.0},
        EdgeCase{"SeededShuffleRepeats", SeededShufflesAgree, 1.0},
        EdgeCase{"RandomPointsInBoundsFillTheBox", DrawsFillTheBox, 1.0},
        EdgeCase{"RandomPointsInASphereReachItsScaledRadius", FarthestDrawInTheScaledSphere, 3.0}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---- Draws against scripted sources ---------------------------------------

TEST(WeightedDrawTest, TheBoundaryBetweenTwoItemsBelongsToTheFirst) {
    const std::vector<char> ab{'a', 'b'};
    // Equal weights put the boundary at 1 out of a sum of 2. With 2^24 steps, draw 2^23 - 1 stands
    // for exactly one half and lands on that boundary.
    const std::vector<float> even{1.0f, 1.0f};
    // Draw d stands for r = (d + 1) / STEPS of the sum: half-way is the first's.
    EXPECT_EQ(
        ListExtensions::GetRandomWithWeights(ab, even, ScriptedSource{{WEIGHT_STEPS / 2 - 1}}),
        'a');
    // One step higher the point lies just above the first running sum of 1, so it falls to the
    // second item.
    EXPECT_EQ(ListExtensions::GetRandomWithWeights(ab, even, ScriptedSource{{WEIGHT_STEPS / 2}}),
              'b');
}

// Covers two unusual weight lists, both with the top draw. A zero sum puts the point at 0, which
// the first item already reaches.
TEST(WeightedDrawTest, AllZeroWeightsGiveTheFirstAndShortWeightsCountAsZero) {
    const Platform::LogCapture log;
    EXPECT_EQ(ListExtensions::GetRandomWithWeights(ABC, std::vector<float>{0, 0, 0},
                                                   ScriptedSource{{WEIGHT_STEPS - 1}}),
              'a');
    // Zero weights are accepted quietly; the single line counted at the end therefore comes from
    // the short list.
    EXPECT_TRUE(log.Lines().empty());
    // Three items but two weights: the third counts as 0, so the sum is 2 and the top draw lands
    // on 'b', whose running sum is 2.
    EXPECT_EQ(ListExtensions::GetRandomWithWeights(ABC, std::vector<float>{0, 2},
                                                   ScriptedSource{{WEIGHT_STEPS - 1}}),
              'b');
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The sources are named variables, so their call counts can be read afterwards. The count shows
// that a draw was repeated for each excluded pick and that drawing stopped at the first permitted
// one.
TEST(AvoidingDrawTest, EachFormDrawsAgainWhileThePickIsExcluded) {
    const std::vector<std::string> list{"a", "b", "c", "d"};
    // Draws "a", "a", then "c": two rejected, the third returned.
    ScriptedSource item{{0, 0, 2}};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(list, std::string("a"), item), "c");
    EXPECT_EQ(item.calls, 3);

    // Draws "a", "b", "a", then "d". Index 0 comes twice, so an excluded item can be drawn again
    // and is rejected again.
    ScriptedSource several{{0, 1, 0, 3}};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(list, std::vector<std::string>{"a", "b"}, several),
              "d");
    EXPECT_EQ(several.calls, 4);

    // Excludes by position and not by value: index 1 is rejected twice before index 2 gives "c".
    ScriptedSource index{{1, 1, 2}};
    EXPECT_EQ(ListExtensions::GetRandomExcludingIndex(list, 1, index), "c");
    EXPECT_EQ(index.calls, 3);

    // The predicate marks what to avoid, not what to find: "c" and "d" match and are rejected, "b"
    // is returned.
    ScriptedSource match{{2, 3, 1}};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(
                  list, [](const std::string& s) { return s >= "c"; }, match),
              "b");
    EXPECT_EQ(match.calls, 3);
}

// The result can be the excluded value itself, so a caller that must not receive it has to check.
TEST(AvoidingDrawTest, GivesUpAfterTheDrawLimitWithTheLastDraw) {
    const std::vector<int> list{7, 8, 9};
    // A script of one value repeats for ever, so every pick is 8, the excluded item. The limit
    // grows with the list: three items times MAX_ITERATION_MULT.
    ScriptedSource stuck{{1}};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(list, 8, stuck), 8);
    EXPECT_EQ(stuck.calls, 3 * ListExtensions::MAX_ITERATION_MULT);

    // A list of one gives the default value 0 without a draw, even though its item, 5, is not the
    // excluded 1.
    ScriptedSource unused{{0}};
    EXPECT_EQ(ListExtensions::GetRandomExcluding(std::vector<int>{5}, 1, unused), 0)
        << "one item is too few to avoid anything";
    EXPECT_EQ(unused.calls, 0);
}

// One list is passed through a chain of edits, so each expectation depends on the state left by
// the calls before it.
TEST(ListEditTest, EditsKeepOrderAndReportCounts) {
    std::vector<int> list{3, 1, 3, 2, 1};
    // Keeps the first of equal items, so 3, 1, 3, 2, 1 becomes 3, 1, 2 without sorting.
    ListExtensions::RemoveDuplicates(list);
    EXPECT_THAT(list, ElementsAre(3, 1, 2));
    // Adding at the front or the back returns the new length: 4 here, then 5 after Push.
    EXPECT_EQ(ListExtensions::Unshift(list, 0), 4);
    EXPECT_EQ(ListExtensions::Push(list, 9), 5);
    // Takes off the 9 that was just pushed, which leaves 0, 3, 1, 2.
    EXPECT_EQ(ListExtensions::Pop(list), 9);
    // Returns whether the item was added. 1 is already there, so the list stays as it is; 4 is new
    // and goes to the end.
    EXPECT_FALSE(ListExtensions::AddIfUnique(list, 1));
    EXPECT_TRUE(ListExtensions::AddIfUnique(list, 4));
    EXPECT_THAT(list, ElementsAre(0, 3, 1, 2, 4));
    // Starts at index 3, and the second number, 99, is cut to what the list holds. The source list
    // is not changed, as the next expectation on it shows.
    EXPECT_THAT(ListExtensions::Split(list, 3, 99), ElementsAre(2, 4));

    std::vector<int> more{5, 6};
    // Appends the second list in order and empties it, so its items end up in one list.
    ListExtensions::ConcatAndClear(list, more);
    EXPECT_THAT(list, ElementsAre(0, 3, 1, 2, 4, 5, 6));
    EXPECT_TRUE(more.empty());
    // The casts give the template its item type, which a bare nullptr could not. A null list
    // yields the default item.
    EXPECT_EQ(ListExtensions::Pop(static_cast<std::vector<int>*>(nullptr)), 0);
    // Hands back the first list itself, not a copy, and a null second list adds nothing: the size
    // stays 7.
    EXPECT_EQ(ListExtensions::Concatenate(&list, static_cast<std::vector<int>*>(nullptr)), &list);
    EXPECT_EQ(list.size(), 7u);

    const std::vector<std::string> names{"cop", "car"};
    EXPECT_TRUE(ListExtensions::Contains(names, "car"));
    // Compares whole strings; being the start of "car" is not enough.
    EXPECT_FALSE(ListExtensions::Contains(names, "ca"));
    // A null list and an empty one both count as unusable.
    EXPECT_FALSE(ListExtensions::CheckList(static_cast<const std::vector<int>*>(nullptr)));
    EXPECT_FALSE(ListExtensions::CheckList(std::vector<int>{}));
    // An empty list gives the default item, 0 for int, so the caller cannot tell this from a last
    // item that is 0.
    EXPECT_EQ(ListExtensions::LastItem(std::vector<int>{}), 0);

    const std::vector<int> numbers{4, 7, 8, 11};
    const auto odd = [](int n) { return n % 2 == 1; };
    // 7 and 11 are both odd; the first in list order is returned.
    EXPECT_EQ(ListExtensions::ZBFindFirstOrDefault(numbers, odd), 7);
    // Nothing matches, so the default comes back, which looks the same as finding a 0.
    EXPECT_EQ(ListExtensions::ZBFindFirstOrDefault(numbers, [](int n) { return n > 99; }), 0);
    EXPECT_THAT(ListExtensions::ZBWhere(numbers, odd), ElementsAre(7, 11));
    EXPECT_EQ(ListExtensions::GetRandom(numbers, ScriptedSource{{3}}), 11);
    // An empty list is answered with the default item, so an empty range is not passed on as a
    // result.
    EXPECT_EQ(ListExtensions::GetRandom(std::vector<int>{}), 0);
    // The valid range is 0 to 3 for four items, so the check must reject both a negative index and
    // the size itself.
    EXPECT_FALSE(ListExtensions::IsValidIndex(numbers, -1));
    EXPECT_FALSE(ListExtensions::IsValidIndex(numbers, 4));
    // Has no expectation of its own; it shows just that printing a list of numbers compiles and
    // runs.
    ListExtensions::DebugLog(numbers);
}

// ---- Maths and colours ------------------------------------------------------

TEST(MathHelperTest, DirectionToTheSamePointIsZeroNotNaN) {
    const Vector3 p(1.5f, -2.0f, 3.0f);
    // The difference has length 0, and dividing by it would give NaN. NaN equals nothing, so these
    // comparisons would catch it.
    const Vector3 d = MathHelper::DirectionTo(p, p);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
    // The direction runs from the first point to the second and has length 1, whatever the
    // distance, here 4.
    EXPECT_EQ(MathHelper::DirectionTo(p, p + Vector3(0, 0, 4)), Vector3(0, 0, 1));
}

// The helpers differ in their unit: RotateDirectionByAngle takes degrees, RotateByAngle radians.
// Mixing them up would turn a quarter circle into a very different angle.
TEST(MathHelperTest, RotationsAboutZTurnCounterClockwiseAsSeenOnScreen) {
    EXPECT_EQ(MathHelper::RotateDirectionByAngle(Vector3::right(), 90.0f), Vector3::up());
    // (1, 1) points at 45 degrees and (2, 0) at 0, so going from the first to the second is a turn
    // of -45. The sign gives the sense of the turn, and the lengths do not matter.
    EXPECT_NEAR(MathHelper::AngleBetween({1, 1}, {2, 0}), -45.0f, 1e-4);
    // Up turned by a quarter circle points left. The input's length of 7 and its z of 3 are both
    // gone from the result, which is a unit vector in the plane.
    EXPECT_EQ(MathHelper::RotateByAngle({0, 7, 3}, Engine::Mathf::PI / 2), Vector3(-1, 0, 0));
}

TEST(MathHelperTest, HexTextRoundTripsAndBadTextIsLoggedAsClear) {
    // Eight digits are read as red, green, blue and alpha: FF, 80, 00, 80, or 255, 128, 0 and 128
    // out of 255.
    const Engine::Color c = MathHelper::HexToColor("FF800080");
    EXPECT_TRUE(MathHelper::AreColoursEqual(c, {1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f}, 1e-4f));
    EXPECT_EQ(MathHelper::ColorToHex(c), "FF800080");
    // With three digits each one is doubled, so "0a0" means 00, AA, 00, and a missing alpha counts
    // as FF. The text written back is in capitals.
    EXPECT_EQ(MathHelper::ColorToHex(MathHelper::HexToColor("0a0")), "00AA00FF");
    // Channels are clamped to 0 to 1 before they are written: 2 becomes FF and -1 becomes 00. 0.5
    // * 255 = 127.5 rounds up to 128, or 80.
    EXPECT_EQ(MathHelper::ColorToHex({2.0f, -1.0f, 0.5f, 1.0f}), "FF0080FF");

    const Platform::LogCapture log;
    EXPECT_EQ(MathHelper::HexToColor("GG0000"), Engine::Color::clear());
    // Four digits are the short form with alpha, not an error: F, F, 0, 0 gives full red and green
    // with no blue and no alpha.
    EXPECT_EQ(MathHelper::HexToColor("FF00"), Engine::Color(1, 1, 0, 0));
    EXPECT_EQ(MathHelper::HexToColor("12345"), Engine::Color::clear());
    // The two lines come from the letter G and from the length of five; the four-digit text
    // between them adds none.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// A difference of 0.01 passes with the default tolerance and one of 0.03 does not. Alpha counts
// like the other channels.
TEST(MathHelperTest, ColoursEqualOnlyStrictlyWithinTheTolerance) {
    const Engine::Color base(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(MathHelper::AreColoursEqual(base, {0.51f, 0.49f, 0.5f, 0.5f}));
    EXPECT_FALSE(MathHelper::AreColoursEqual(base, {0.5f, 0.5f, 0.5f, 0.53f}));
    // 0.5, 0.75 and 0.25 are exact in binary, so the difference equals the tolerance with no
    // rounding. Equal is not enough; it has to be smaller.
    EXPECT_FALSE(MathHelper::AreColoursEqual(base, {0.5f, 0.5f, 0.5f, 0.75f}, 0.25f));
}

TEST(MathHelperTest, RandomColoursAreBrightAndSaturated) {
    Engine::Random::InitState(5);
    for (int i = 0; i < 200; ++i) {
        const Engine::Color c = MathHelper::MakeRandomColour();
        // In HSV terms the largest channel is the value, and (high - low) / high is the
        // saturation.
        const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
        // Checked before the divisions below, which need a largest channel above 0. The small
        // allowances absorb float rounding in the conversion.
        ASSERT_GE(high, 0.8f - 1e-5f) << i;
        ASSERT_GE((high - low) / high, 0.5f - 1e-4f) << i;
        ASSERT_LE((high - low) / high, 0.8f + 1e-4f) << i;
        ASSERT_EQ(c.a, 1.0f);
    }
}

// ---- Scene helpers ----------------------------------------------------------

class SceneHelpersTest : public GameplayTest::GameplayFixture {
protected:
    // The base set-up comes first, then a portrait screen. The width of 1080 is what the pointer
    // test divides by, and the cameras' half width is taken from their aspect.
    void SetUp() override {
        GameplayFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
    }
    // Layer names and debug events are static, so the name given to layer 9 and the handlers added
    // here are cleared before the base tear-down.
    void TearDown() override {
        Engine::LayerMask::Reset();
        GameDebugEvents::Reset();
        GameplayFixture::TearDown();
    }

    // An 800 x 1600 canvas, centred.
    Engine::UI::Canvas& MakeCanvas() {
        // A RectTransform takes the place of the plain transform and is chosen when the object is
        // created.
        auto* object = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
        auto* rect = object->transformAs<Engine::UI::RectTransform>();
        // With both anchors on one point the size delta is the size itself; with anchors apart it
        // would be added to the parent's extent.
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetSizeDelta({800.0f, 1600.0f});
        return *object->AddComponent<Engine::UI::Canvas>();
    }
    // Orthographic, 5 units half height, looking along +z from z = -10.
    Engine::Camera& MakeCamera(const char* name, bool main) {
        Engine::GameObject* object = Engine::GameObject::Create(name);
        // The tag is what makes a camera the main one; the others have to be passed in by the
        // caller.
        if (main) object->SetTag(Engine::Camera::MAIN_CAMERA_TAG);
        object->transform().SetPosition({0, 0, -10});
        Engine::Camera* camera = object->AddComponent<Engine::Camera>();
        // Without perspective, how far away a point is does not move it on screen, so the expected
        // positions depend on x and y alone.
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.0f);
        return *camera;
    }
};

// The two objects lie at the same distance, 2, on either side of the origin, so order and limit
// decide between them.
TEST_F(SceneHelpersTest, ClosestIsStrictlyInsideTheLimitAndTheFirstOfEquals) {
    auto* a = &Engine::GameObject::Create("A")->transform();
    auto* b = &Engine::GameObject::Create("B")->transform();
    a->SetPosition({2, 0, 0});
    b->SetPosition({-2, 0, 0});
    // The null entry is passed over; a and b tie, and the one listed first wins.
    EXPECT_EQ(MathHelper::GetClosest(Vector3::zero(), {nullptr, a, b}), a);
    // The limit is exclusive: a distance of exactly 2 is not within 2, and without a candidate the
    // result is null.
    EXPECT_EQ(MathHelper::GetClosest(Vector3::zero(), {a, b}, 2.0f), nullptr);
    // A slightly larger limit lets both in, and with the order reversed b is now the first.
    EXPECT_EQ(MathHelper::GetClosest(Vector3::zero(), {b, a}, 2.01f), b);

    // From (1, 0, 0) the distances are 2 and 1, so the second point is nearer although the first
    // is listed earlier.
    EXPECT_EQ(MathHelper::GetClosest({1, 0, 0}, std::vector<Vector3>{{3, 0, 0}, {0, 0, 0}}),
              Vector3::zero());
    // Points have no null, so an empty list gives negative infinity, which a caller has to test
    // for before using the result.
    const Vector3 none = MathHelper::GetClosest(Vector3::zero(), std::vector<Vector3>{});
    EXPECT_TRUE(std::isinf(none.x) && none.x < 0 && std::isinf(none.z));
}

TEST_F(SceneHelpersTest, WorldPositionsLandOnTheCanvasThroughTheMainOrTheGivenCamera) {
    Engine::UI::Canvas& canvas = MakeCanvas();
    Engine::Camera& main = MakeCamera("Main", true);
    const float halfWidth = 5.0f * main.aspect();

    // The point lies halfway from the view's centre to its right and top edges. On the 800 by 1600
    // canvas, halfway to the edge is 400 / 2 = 200 and 800 / 2 = 400.
    const Vector3 p = ZBGameplay::CanvasPositioningExtensions::WorldToCanvasPosition(
        canvas, {halfWidth / 2, 2.5f, 30.0f});
    EXPECT_NEAR(p.x, 200.0f, 1e-2);
    EXPECT_NEAR(p.y, 400.0f, 1e-2);
    EXPECT_EQ(p.z, 0.0f) << "depth never reaches the canvas";

    Engine::Camera& side = MakeCamera("Side", false);
    side.transform().SetPosition({halfWidth, 0, -10});
    // The side camera is centred on halfWidth, so x maps to 0, while the main camera would put the
    // point on its right edge, at 400. y = -5 is the bottom edge, at -800.
    const Vector3 q = ZBGameplay::CanvasPositioningExtensions::WorldToCanvasPosition(
        canvas, {halfWidth, -5.0f, 0.0f}, &side);
    EXPECT_NEAR(q.x, 0.0f, 1e-2);
    EXPECT_NEAR(q.y, -800.0f, 1e-2);
}

// Neither call may fail for lack of a camera: the position falls back to the canvas centre and the
// random point to the origin at the asked depth. Each logs one line.
TEST_F(SceneHelpersTest, WithoutACameraTheCanvasCentreIsGivenAndLogged) {
    Engine::UI::Canvas& canvas = MakeCanvas();
    const Platform::LogCapture log;
    EXPECT_EQ(ZBGameplay::CanvasPositioningExtensions::WorldToCanvasPosition(canvas, {1, 2, 3}),
              Vector3::zero());
    EXPECT_EQ(ZBGameplay::CanvasPositioningExtensions::GetRandomVisableWorldPoint(4.0f),
              Vector3(0, 0, 4));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(SceneHelpersTest, RandomVisiblePointsLieInTheMainCamerasViewAtTheGivenDepth) {
    Engine::Camera& main = MakeCamera("Main", true);
    // Moved away from the origin, so points computed without the camera's position would fall
    // outside the limits below.
    main.transform().SetPosition({100, 50, -10});
    const float halfWidth = 5.0f * main.aspect();
    Engine::Random::InitState(7);
    std::vector<Vector3> points;
    for (int i = 0; i < 200; ++i) {
        const Vector3 p = ZBGameplay::CanvasPositioningExtensions::GetRandomVisableWorldPoint(3.0f);
        // The depth passed in is the world z of the result, not a distance from the camera, which
        // stands at -10.
        ASSERT_EQ(p.z, 3.0f);
        ASSERT_LE(std::fabs(p.x - 100.0f), halfWidth + 1e-3f) << p;
        ASSERT_LE(std::fabs(p.y - 50.0f), 5.0f + 1e-3f) << p;
        points.push_back(p);
    }
    // The same seed gives the first point again; that the first two points differ shows the draws
    // are not constant.
    Engine::Random::InitState(7);
    EXPECT_EQ(ZBGameplay::CanvasPositioningExtensions::GetRandomVisableWorldPoint(3.0f), points[0]);
    EXPECT_NE(points[0], points[1]);
}

TEST_F(SceneHelpersTest, PointerPositionIsMeasuredInScreenWidths) {
    // The event is queued and takes effect with the next frame. 540 / 1080 = 0.5 and 1620 / 1080 =
    // 1.5, so y can exceed 1 on a portrait screen.
    Engine::Input::QueueEvent(Engine::InputEvent::MouseMove({540.0f, 1620.0f}));
    frames.Step();
    const Vector3 p = InputExtension::unescaledMousePosition();
    EXPECT_NEAR(p.x, 0.5f, 1e-5);
    EXPECT_NEAR(p.y, 1.5f, 1e-5) << "y is over the width too";
}

TEST_F(SceneHelpersTest, ObjectListsTellDestroyedEntriesAndDestroyTheRest) {
    std::vector<Engine::Ref<Engine::GameObject>> list{Engine::GameObject::Create("A"),
                                                      Engine::GameObject::Create("B")};
    // Separate handles, because the list's own are gone after it has been cleared.
    const Engine::Ref<Engine::GameObject> a = list[0], b = list[1];
    EXPECT_TRUE(ListExtensions::AreAllItemsValid(list));
    // Destroying takes effect with the frame, so the list is checked after a step. The entry stays
    // in the list but no longer resolves.
    Engine::GameObject::Destroy(a);
    frames.Step();
    EXPECT_FALSE(ListExtensions::AreAllItemsValid(list));

    // The list now holds one dead entry and one live one; the dead one must not get in the way of
    // destroying the other.
    ListExtensions::DestroyAllAndClear(list);
    EXPECT_TRUE(list.empty());
    frames.Step();
    EXPECT_FALSE(b);
}

// The grandchild keeps its own active flag, although it is no longer active in the hierarchy with
// its parent off. Switching the child on again therefore brings it back as it was.
TEST_F(SceneHelpersTest, DisablingChildrenLeavesTheParentAndGrandchildrenAlone) {
    auto* parent = Engine::GameObject::Create("Parent");
    auto* a = Engine::GameObject::Create("A", parent);
    auto* b = Engine::GameObject::Create("B", parent);
    auto* grandchild = Engine::GameObject::Create("G", a);
    TransformExtensions::DisableAllChildren(parent->transform());
    EXPECT_TRUE(parent->activeSelf());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(grandchild->activeSelf());
}

// Order follows the order of creation, and the hidden child takes its place between the others
// when it is asked for.
TEST_F(SceneHelpersTest, FirstLevelChildrenAreDirectOnesInOrderInactiveOnlyWhenAsked) {
    auto* parent = Engine::GameObject::Create("Parent");
    auto* a = Engine::GameObject::Create("A", parent);
    auto* hidden = Engine::GameObject::Create("Hidden", parent);
    auto* c = Engine::GameObject::Create("C", parent);
    Engine::GameObject::Create("Grandchild", a);
    hidden->SetActive(false);

    EXPECT_THAT(TransformExtensions::GetFirstLevelChildren(parent->transform(), false),
                ElementsAre(&a->transform(), &c->transform()));
    EXPECT_THAT(TransformExtensions::GetFirstLevelChildren(parent->transform(), true),
                ElementsAre(&a->transform(), &hidden->transform(), &c->transform()));
}

// The two flags are, in this order, whether to include inactive objects and whether to go down to
// the children.
TEST_F(SceneHelpersTest, LayerByNameReachesActiveChildrenAndAnUnknownNameChangesNothing) {
    // The test depends on this name, so a refusal to register it ends the test at once.
    ASSERT_TRUE(Engine::LayerMask::SetLayerName(9, "Props"));
    auto* root = Engine::GameObject::Create("Root");
    auto* child = Engine::GameObject::Create("Child", root);
    auto* hidden = Engine::GameObject::Create("Hidden", root);
    auto* underHidden = Engine::GameObject::Create("UnderHidden", hidden);
    hidden->SetActive(false);

    TransformExtensions::SetLayer(*root, "Props");
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(child->layer(), 0) << "without withChildren only the object itself";

    // An inactive child is skipped together with what hangs below it, although UnderHidden's own
    // flag is still on.
    TransformExtensions::SetLayer(*root, "Props", false, true);
    EXPECT_EQ(child->layer(), 9);
    EXPECT_EQ(hidden->layer(), 0);
    EXPECT_EQ(underHidden->layer(), 0);

    // With inactive objects included, the walk goes through Hidden and reaches the object below
    // it.
    TransformExtensions::SetLayer(*root, "Props", true, true);
    EXPECT_EQ(underHidden->layer(), 9);

    const Platform::LogCapture log;
    // The name is looked up once for the whole tree: four objects, but a single logged line, and
    // the layers set before are kept.
    TransformExtensions::SetLayer(*root, "NoSuchLayer", true, true);
    EXPECT_EQ(root->layer(), 9);
    EXPECT_EQ(underHidden->layer(), 9);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// An empty component known to this file alone, so a search can find just the ones a test adds.
class Marker : public Engine::Component {};

TEST_F(SceneHelpersTest, ComponentInSelfOrParentsPrefersTheNearest) {
    auto* top = Engine::GameObject::Create("Top");
    auto* middle = Engine::GameObject::Create("Middle", top);
    auto* bottom = Engine::GameObject::Create("Bottom", middle);
    Marker* topMarker = top->AddComponent<Marker>();
    // Middle has no marker, so the search has to climb past it to the top.
    EXPECT_EQ(GameObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(*bottom), topMarker);

    Marker* own = bottom->AddComponent<Marker>();
    // The object itself is looked at first, so its own marker hides the one at the top.
    EXPECT_EQ(GameObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(*bottom), own);

    // An object with neither a marker nor a parent gives null, not an error.
    auto* loose = Engine::GameObject::Create("Loose");
    EXPECT_EQ(GameObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(*loose), nullptr);
}

// Starts a tween on another object's transform, then goes away.
class TweenCaller : public Engine::Component {};

// The tween is given a target, a duration and callbacks but no owner, so its life is tied to none
// of the scene's other objects.
TEST_F(SceneHelpersTest, AnAutoTweenOutlivesTheObjectThatStartedIt) {
    auto* target = Engine::GameObject::Create("Target");
    auto* caller = Engine::GameObject::Create("Caller");
    caller->AddComponent<TweenCaller>();
    std::vector<float> xs;
    int finished = 0;
    const Engine::RoutineHandle handle = AutoExtensions::AutoMoveTo(
        target->transform(), Vector3::zero(), {4, 0, 0}, 1.0f,
        ZBGameplay::CoroutineUtils::Type::LINEAR, [&](Vector3 v) { xs.push_back(v.x); },
        [&] { ++finished; });
    // The tween counts as running as soon as it is started, before a frame has passed.
    EXPECT_TRUE(handle.IsRunning());
    Engine::GameObject::Destroy(caller);

    // Eight frames of 0.25 s are twice the tween's length, which also gives a second completion
    // call the chance to show up in the count.
    frames.RunFrames(8);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(target->transform().position(), Vector3(4, 0, 0));
    ASSERT_GE(xs.size(), 4u);
    // xs[0] is the start value sent at time 0, so xs[1] is the first one after a frame: 4 * 0.25 =
    // 1.
    EXPECT_NEAR(xs[1], 1.0f, 1e-4) << "a quarter of the way after one 0.25 s frame";
}

TEST_F(SceneHelpersTest, AnAutoAlphaTweenOnACanvasGroupEndsAtItsEndValue) {
    auto* object = Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("Group");
    auto* group = object->AddComponent<Engine::UI::CanvasGroup>();
    std::vector<float> sent;
    // Half a second takes two frames; the others leave time for the end value to be set.
    AutoExtensions::AutoLerpAlphaTo(*group, 1.0f, 0.0f, 0.5f, AutoExtensions::Type::LINEAR,
                                    [&](float a) { sent.push_back(a); });
    frames.RunFrames(5);
    // Compared exactly: the tween has to finish on the end value itself, not on the last
    // interpolated one.
    EXPECT_EQ(group->alpha(), 0.0f);
    ASSERT_FALSE(sent.empty());
    // The callback gets the start value first, before the alpha has begun to fall.
    EXPECT_EQ(sent.front(), 1.0f);
}

// A one-second float tween from 0 to 1 with one way of giving its easing,
// and the value sent after its first 0.25 s frame.
struct EaseCase {
    const char* name;
    // Takes the callback that collects the values and returns the handle, so the test can follow
    // tweens started in different ways.
    std::function<Engine::RoutineHandle(AutoExtensions::FloatCallback)> start;
    float afterOneFrame;
};
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs the scene fixture because tweens advance with its frames.
class AutoTweenEasing : public SceneHelpersTest, public ::testing::WithParamInterface<EaseCase> {};

// The easing argument reaches CoroutineUtils as given: a type eases by its
// formula, a curve (mutable or not) by its keys.
TEST_P(AutoTweenEasing, EasesByTheTypeOrCurveGiven) {
    // The list holds the start first and the value after one frame second, which is why sent[1] is
    // compared. Six frames, 1.5 s, are enough for the one-second tween to end.
    std::vector<float> sent;
    const Engine::RoutineHandle handle = GetParam().start([&](float v) { sent.push_back(v); });
    frames.RunFrames(6);
    EXPECT_FALSE(handle.IsRunning());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_NEAR(sent[1], GetParam().afterOneFrame, 1e-4);
}

// The expected values are the easing at t = 0.25: linear 0.25, quadratic 0.25 * 0.25 = 0.0625, the
// falling curve 1 - 0.25 = 0.75, and the curve rising to 0.5 gives 0.25 * 0.5 = 0.125. No two are
// equal, so a form that ignored its easing and ran linearly would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Forms, AutoTweenEasing,
    ::testing::Values(
        EaseCase{"NoEasingGiven",
                 [](auto sent) { return AutoExtensions::AutoLerpTo(0.0f, 1.0f, 1.0f, sent); },
                 0.25f},
        EaseCase{"QuadraticType",
                 [](auto sent) {
                     // The empty braces stand for the completion callback, which comes before the
                     // easing in the argument list.
                     return AutoExtensions::AutoLerpTo(0.0f, 1.0f, 1.0f, sent, {},
                                                       AutoExtensions::Type::IN_QUAD);
                 },
                 0.0625f},
        EaseCase{"MutableCurve",
                 [](auto sent) {
                     // A shared pointer to a curve that can still be changed; passing it must
                     // select the curve form with no cast by the caller.
                     auto falling = std::make_shared<Engine::AnimationCurve>(
                         Engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
                     return AutoExtensions::AutoLerpTo(0.0f, 1.0f, 1.0f, sent, {}, falling);
                 },
                 0.75f},
        EaseCase{"ConstCurve",
                 [](auto sent) {
                     const AutoExtensions::Curve rising =
                         std::make_shared<const Engine::AnimationCurve>(
                             Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.5f));
                     return AutoExtensions::AutoLerpTo(0.0f, 1.0f, 1.0f, sent, {}, rising);
                 },
                 0.125f}),
    [](const auto& info) { return std::string(info.param.name); });

// The ads switch is read through a static function but flipped through the instance, so both have
// to see the same state. Two flips leave it on, as it was at the start.
TEST_F(SceneHelpersTest, DebugSwitchesFlipAndTheSplineSwitchIsHeard) {
    DebugSettingsManager* debug = DebugSettingsManager::Instance();
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(DebugSettingsManager::AdsEnabled());
    EXPECT_FALSE(debug->ToggleAds());
    EXPECT_FALSE(DebugSettingsManager::AdsEnabled());
    EXPECT_TRUE(debug->ToggleAds());
    EXPECT_TRUE(DebugSettingsManager::AdsEnabled());

    std::vector<bool> heard;
    // Subscribed before the first flip, so both changes are heard. The handler gets the new state,
    // first off and then on.
    GameDebugEvents::SplineVisualChangedEvent.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                                        [&](bool on) { heard.push_back(on); });
    debug->ToggleSplineVisuals();
    debug->ToggleSplineVisuals();
    EXPECT_THAT(heard, ElementsAre(false, true));
}

}  // namespace
