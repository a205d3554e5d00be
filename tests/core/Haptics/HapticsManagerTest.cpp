/*
 * Checks when the haptics manager gives a pulse, by counting the pulses that the simulated device
 * receives. Each test makes its manager through Make, after setting up the device profile or the
 * random source it needs, then triggers it and steps the host. The on/off switch lives in the save
 * data reached through the core access, and changes to it are noted by a recording analytics back
 * end. Bursts are checked frame by frame, with a fixed random draw so that their waits can be
 * worked out.
 */
#include "../StartupTestSupport.h"

#include "core/Analytics/PlayerInteractionSchema.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Haptics/HapticsSettings.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/AndroidHapticFeedback.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <typeindex>
#include <vector>

namespace {

using Platform::HapticPulses;
using ZBCore::Ziroduzi;
using ZBHaptics::HapticsManager;

class HapticsTest : public CoreTest::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        m_save.Initialise(nullptr);
        // The manager's switch is read and written through the core access, so this has to be in
        // place before a test makes a manager.
        ASSERT_TRUE(Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, nullptr,
                                                     nullptr, nullptr, {}, nullptr));
        ASSERT_TRUE(Ziroduzi::InitialiseAnalyticsZiroduzi(nullptr, &m_records));
    }
    void TearDown() override {
        // The random factory is static and would carry over into the next test; an empty one takes
        // the test's factory away.
        HapticsManager::SetRandomFactory({});
        StartupFixture::TearDown();
    }

    HapticsManager* Make() {
        auto* haptics = Engine::GameObject::Create("Haptics")->AddComponent<HapticsManager>();
        haptics->Initialise();
        return haptics;
    }
    // Pulses after each of `frames` frames.
    std::vector<std::size_t> PulsesPerFrame(int frames) {
        // The first entry is the count before any frame has run, so the result has frames + 1
        // entries.
        std::vector<std::size_t> out{HapticPulses::Count()};
        for (int i = 0; i < frames; ++i) {
            host.Step();
            out.push_back(HapticPulses::Count());
        }
        return out;
    }

    ZBCore::SaveData::SaveDataManager m_save;
    TestSupport::RecordingAnalytics m_records;
};

struct MemoryCase {
    // The limit lies exactly at 1024: a device reporting 1023 is refused.
    int megabytes;
    bool supported;
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.megabytes << " MB";
}

class SupportByMemory : public HapticsTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(SupportByMemory, NeedsAGigabyte) {
    // Set before Make, so that the manager already finds this memory size when it is initialised.
    Platform::Device::EditProfile(
        [](Platform::DeviceProfile& p) { p.systemMemorySize = GetParam().megabytes; });
    HapticsManager* haptics = Make();
    EXPECT_EQ(haptics->Supported(), GetParam().supported);
    // On an unsupported device a trigger is simply without effect, so callers need not ask
    // Supported first.
    haptics->Trigger(HapticsManager::HEAVY);
    EXPECT_EQ(HapticPulses::Count(), GetParam().supported ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SupportByMemory,
                         ::testing::Values(MemoryCase{1023, false}, MemoryCase{1024, true},
                                           MemoryCase{512, false}, MemoryCase{8192, true}));

TEST_F(HapticsTest, EveryKindGivesTheVirtualKeyFeedbackOnThePlayerView) {
    HapticsManager* haptics = Make();
    haptics->Trigger(HapticsManager::SELECTION);
    haptics->Trigger(HapticsManager::FAIL);
    const auto pulses = HapticPulses::All();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].feedbackConstant, Platform::HapticFeedbackConstants::VIRTUAL_KEY);
    EXPECT_EQ(pulses[1].feedbackConstant, Platform::HapticFeedbackConstants::VIRTUAL_KEY);
    bool askedForTheConstant = false;
    // The pulse alone would not tell whether the constant was looked up on the platform, so the
    // list of device calls is searched for that lookup.
    for (const auto& call : Platform::Device::Calls())
        askedForTheConstant |= call.name == "HapticFeedbackConstants.VIRTUAL_KEY";
    EXPECT_TRUE(askedForTheConstant);
}

TEST_F(HapticsTest, TheSwitchIsSavedReadAtEveryUseAndRecorded) {
    HapticsManager* haptics = Make();
    EXPECT_TRUE(haptics->Enabled()) << "on when nothing is saved";
    haptics->SetEnabled(false);
    // Read with a default of true, so false can only come from a value that was really saved.
    EXPECT_FALSE(m_save.GetBool("haptic_enabled", {}, true));
    haptics->Trigger(HapticsManager::LIGHT);
    EXPECT_EQ(HapticPulses::Count(), 0u);
    // This write goes past SetEnabled. The next trigger obeys it, which shows that the manager
    // keeps no copy of the switch, and it leaves no record, so just the one from SetEnabled is
    // expected below.
    Ziroduzi::Core()->SetBool("haptic_enabled", true);  // changed behind its back
    haptics->Trigger(HapticsManager::LIGHT);
    EXPECT_EQ(HapticPulses::Count(), 1u);
    ASSERT_EQ(m_records.records.size(), 1u);
    const auto* record =
        dynamic_cast<ZBAnalytics::Analytics::PlayerInteractionSchema*>(m_records.records[0].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->SystemInteractWith(), "Haptics");
    EXPECT_EQ(record->Value(), 0);
}

// ---- bursts

struct BurstCase {
    const char* name;
    double dt;
    int amount;
    // The longest wait between two pulses in seconds; the draw scales it, so 0.25 with a draw of
    // 0.5 waits 0.125 s.
    float between;
    double random;  // every draw
    // Running totals, beginning with the count right after the burst is started and before any
    // frame.
    std::vector<std::size_t> pulsesPerFrame;
};

void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << c.name;
}

class Bursts : public HapticsTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Bursts, CountAndSpacingFollowTheWaits) {
    const BurstCase& c = GetParam();
    host.SetDeltaTime(c.dt);
    // The factory hands out a generator, and this generator gives the same number at every draw,
    // which makes the waits predictable.
    HapticsManager::SetRandomFactory([r = c.random] { return [r] { return r; }; });
    HapticsManager* haptics = Make();
    const auto burst = haptics->TriggerBurst(c.amount, c.between, HapticsManager::MEDIUM);
    // One frame fewer than there are entries, because the first entry belongs to no frame.
    EXPECT_EQ(PulsesPerFrame(static_cast<int>(c.pulsesPerFrame.size()) - 1), c.pulsesPerFrame);
    // A burst also waits after its last pulse, which is why the last total is repeated in the
    // cases. With two frames a wait and four pulses, they come at frames 0, 2, 4 and 6, and the
    // burst ends at frame 8.
    EXPECT_FALSE(burst.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bursts,
    ::testing::Values(
        // A wait shorter than a frame ends in the next frame: one pulse a frame.
        BurstCase{"SmallBurstOnePerFrame",
                  0.1,
                  ZBHaptics::HapticsSettings::SMALL_BURST_AMOUNT,
                  ZBHaptics::HapticsSettings::TIME_BETWEEN_HAPTICS_BURST,
                  0.99,
                  {1, 2, 3, 4, 5, 6, 7, 8, 8}},
        // 0.25 s × 0.5 = two frames of 1/16 s between pulses.
        BurstCase{"HalfSpacingTwoFramesApart", 0.0625, 4, 0.25f, 0.5, {1, 1, 2, 2, 3, 3, 4, 4, 4}},
        // A draw of 0 still waits for the next frame.
        BurstCase{"ZeroDrawStillOneAFrame", 0.05, 3, 0.1f, 0.0, {1, 2, 3, 3}},
        BurstCase{"NothingForNoAmount", 0.1, 0, 0.1f, 0.5, {0, 0}}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

TEST_F(HapticsTest, BurstWithTheSwitchOffStillRunsItsWaits) {
    host.SetDeltaTime(0.1);
    HapticsManager::SetRandomFactory([] { return [] { return 0.5; }; });
    HapticsManager* haptics = Make();
    haptics->SetEnabled(false);
    // 0.2 s × 0.5 is 0.1 s, one frame. Three waits keep the burst running after two frames and end
    // it in the third, although the switch holds back every pulse.
    const auto burst = haptics->TriggerBurst(3, 0.2f);  // a frame a wait
    EXPECT_TRUE(burst.IsRunning());
    host.RunFrames(2);
    EXPECT_TRUE(burst.IsRunning());
    host.Step();
    EXPECT_FALSE(burst.IsRunning());
    EXPECT_EQ(HapticPulses::Count(), 0u);
}

TEST_F(HapticsTest, RealTimeBurstsGoOnWhileTheGameIsStopped) {
    host.SetDeltaTime(0.1);
    HapticsManager::SetRandomFactory([] { return [] { return 0.5; }; });
    HapticsManager* haptics = Make();
    Engine::Time::SetTimeScale(0.0f);
    haptics->TriggerBurst(3, 0.2f, HapticsManager::LIGHT, /*useRealTime=*/true);
    haptics->TriggerBurst(3, 0.2f, HapticsManager::LIGHT, /*useRealTime=*/false);
    // Both bursts give their first pulse at once, before any wait. After that only the real-time
    // one goes on, adding its other two to make 4.
    EXPECT_EQ(HapticPulses::Count(), 2u);
    host.RunFrames(5);
    EXPECT_EQ(HapticPulses::Count(), 4u) << "the game-time burst waits for time to move";
}

TEST_F(HapticsTest, AFailingPlayerViewMeansNoHapticsAndALogLine) {
    Platform::Device::EditProfile(
        [](Platform::DeviceProfile& p) { p.failingCalls = {"PlayerView"}; });
    // Started before the manager is made, so a line logged while it is initialised is caught as
    // well as one logged by the trigger.
    Platform::LogCapture log;
    HapticsManager* haptics = Make();
    haptics->Trigger(HapticsManager::HEAVY);
    EXPECT_EQ(HapticPulses::Count(), 0u);
    EXPECT_TRUE(log.Contains("no player view"));
}

}  // namespace
