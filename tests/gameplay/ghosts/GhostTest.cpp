/*
 * Records a moving object through GhostManager, checks the JSON file it saves, and plays
 * recordings back through GhostPlayer. On the recording side RecordRun starts a recording, lets a
 * Runner hand over its pose each frame, then finishes and saves; tests read the file as raw JSON
 * or through FromJson. On the playback side a GhostPlayer drives an Actor, which notes what it was
 * told and supplies the speed factor and moving flag. Saved files go to a temporary directory,
 * while packaged recordings come from the fixtures, so file numbering can be tested against both.
 */
#include "../GameplayTestSupport.h"

#include "gameplay/ghosts/GhostManager.h"
#include "gameplay/ghosts/GhostPlayer.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
using ZBGameplay::GhostManager;
using ZBGameplay::GhostPlayer;

namespace {

// Moves along x at one unit a second and records itself every frame.
class Runner final : public Engine::Component {
public:
    float speed = 1.0f;
    // Moves first and records afterwards, so a recorded frame holds the pose at the end of that
    // frame's movement.
    void OnUpdate() override {
        transform().SetPosition(transform().position() +
                                Vector3(speed * Engine::Time::deltaTime(), 0, 0));
        GhostManager::Instance()->Record(transform().position(), transform().rotation());
    }
};

// The actor a ghost drives: what it was told, in order.
class Actor final : public ZBGameplay::IGhostPlayerInterface {
public:
    // Each event becomes one line of text, so order, number and metadata count are checked in a
    // single comparison. A null metadata pointer is written as 0, the same as an empty list.
    std::vector<std::string> journal;
    // Only the latest pose is kept; each SetRecordData overwrites it, and rotation and metadata
    // are ignored.
    Vector3 position;
    int finished = 0;
    // Handed to the player as its speed factor: 2 plays a recording in half its time when rubber
    // banding is switched on.
    float rubberBand = 1.0f;
    // While this is false the player's clock stands still.
    bool moving = true;

    void SetRecordData(const Vector3& p, const Quaternion&, const std::vector<Metadata>*) override {
        position = p;
    }
    void TriggerEvent(std::int32_t e, const std::vector<Metadata>* metadata) override {
        journal.push_back("event " + std::to_string(e) + " metadata " +
                          std::to_string(metadata ? metadata->size() : 0));
    }
    void Finish() override { ++finished; }
    bool IsMoving() override { return moving; }
    float RubberbandingValue() override { return rubberBand; }
};

class GhostTest : public GameplayTest::GameplayFixture {
protected:
    // GhostReset is static and outlives a test, so it is cleared here and in TearDown to keep one
    // test's players out of the next. The step is 1/60 s, twice the 30 a second at which
    // recordings are sampled, so about every second frame is stored.
    void SetUp() override {
        GameplayFixture::SetUp();
        Platform::Paths::SetDataDir(m_data.Path());
        frames.SetDeltaTime(1.0 / 60.0);
        GhostPlayer::GhostReset.Clear();
        manager = GhostManager::Instance();
    }
    // The data directory is reset last, so the base fixture is still torn down with the temporary
    // one in place.
    void TearDown() override {
        GhostPlayer::GhostReset.Clear();
        GameplayFixture::TearDown();
        Platform::Paths::Reset();
    }

    std::filesystem::path Saved(const std::string& name) const {
        return m_data.Path() / "Resources/GhostData" / (name + ".bytes");
    }
    // Binary mode keeps the bytes as they are, which the checks on the first and last character of
    // a saved file rely on.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Records `seconds` of a runner, with `during` run in the middle frame; saved for `level`.
    void RecordRun(int level, float seconds, const std::function<void()>& during = {}) {
        GameObject* object = GameObject::Create("Runner");
        // Recording starts before the Runner is added, so frame zero is the resting pose at x = 0.
        manager->StartRecording(object->transform().position(), object->transform().rotation());
        object->AddComponent<Runner>();
        // Rounded rather than truncated, since a product such as 0.2f * 60 may fall just beside
        // the whole number 12 and a cut would lose a frame.
        const int n = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < n; ++i) {
            // Runs before the step, so whatever it adds is pending when that step's Record is
            // called. For 0.5 s, n is 30 and this is the step with i = 15.
            if (i == n / 2 && during) during();
            frames.Step();
        }
        manager->FinishRecording(level);
        // Destroyed at once and not at the end of a frame, so the Runner cannot record into a
        // later recording.
        GameObject::DestroyImmediate(object);
    }

    TestSupport::TempDir m_data{"police-ghosts"};
    GhostManager* manager = nullptr;
};

// Comparing whole sets catches both missing and surplus keys, whatever their order in the file.
std::set<std::string> Keys(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

TEST_F(GhostTest, ASavedRecordingHoldsExactlyTheFileFormsKeysAndReadsBack) {
    // Event 3 is stored as bit 3, which is why the file shows events as 1 << 3 = 8. The three
    // AddMetadata calls use a vector, a float and an integer, and each is looked up in its own
    // value field below.
    RecordRun(42, 0.5f, [this] {
        manager->RecordEvent(3);
        manager->AddMetadata(9, Vector3(1, 2, 3));
        manager->AddMetadata(10, 2.5f);
        manager->AddMetadata(11, 7);
    });
    const std::string text = Read(Saved("Track_l42_g0"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '{');  // no byte-order mark, nothing before
    EXPECT_EQ(text.back(), '}');
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(Keys(json),
              (std::set<std::string>{"m_fileName", "m_recordingTime", "m_frameRate", "m_frames"}));
    EXPECT_EQ(json["m_fileName"], "Track_l42_g0");
    EXPECT_EQ(json["m_frameRate"], 30.0);
    EXPECT_NEAR(json["m_recordingTime"].get<double>(), 0.5, 0.02);
    ASSERT_GE(json["m_frames"].size(), 10u);
    int withMetadata = 0;
    for (const nlohmann::json& frame : json["m_frames"]) {
        EXPECT_EQ(Keys(frame),
                  (std::set<std::string>{"position", "rotation", "events", "metadata"}));
        EXPECT_EQ(Keys(frame["position"]), (std::set<std::string>{"x", "y", "z"}));
        EXPECT_EQ(Keys(frame["rotation"]), (std::set<std::string>{"x", "y", "z", "w"}));
        EXPECT_TRUE(frame["events"].is_number_integer());
        ASSERT_TRUE(frame["metadata"].is_array());
        for (const nlohmann::json& m : frame["metadata"]) {
            EXPECT_EQ(Keys(m),
                      (std::set<std::string>{"key", "vector3Value", "integerValue", "floatValue"}));
            EXPECT_TRUE(m["key"].is_number_integer());
            EXPECT_TRUE(m["integerValue"].is_number_integer());
        }
        if (!frame["metadata"].empty()) {
            ++withMetadata;
            EXPECT_EQ(frame["events"], 8);
            EXPECT_EQ(frame["metadata"][0]["vector3Value"],
                      (nlohmann::json{{"x", 1.0}, {"y", 2.0}, {"z", 3.0}}));
            EXPECT_EQ(frame["metadata"][1]["floatValue"], 2.5);
            EXPECT_EQ(frame["metadata"][2]["integerValue"], 7);
        }
    }
    // Events and metadata belong to a single frame: they must not be repeated in the frames that
    // follow.
    EXPECT_EQ(withMetadata, 1);

    const auto back = GhostManager::FromJson(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_frames.size(), json["m_frames"].size());
    // Building the expected position from x alone also requires y and z to come back as zero.
    EXPECT_EQ(back->m_frames.back().position,
              json["m_frames"].back()["position"]["x"].get<float>() * Vector3(1, 0, 0));
}

// Two seconds at 30 a second give 60 frames, plus frame zero makes 61. The lower bound of 60
// allows for summed float time falling just short of the last one.
TEST_F(GhostTest, ARunOfTwoSecondsAtThirtyFramesASecondHoldsFrameZeroAndAboutSixtyMore) {
    RecordRun(1, 2.0f);
    const auto json = nlohmann::json::parse(Read(Saved("Track_l1_g0")));
    const std::size_t n = json["m_frames"].size();
    EXPECT_GE(n, 60u);
    EXPECT_LE(n, 61u);
    EXPECT_EQ(json["m_frames"][0]["position"]["x"], 0.0);
}

// Half a second spans 15 sampling intervals, yet the late call adds one frame and does not catch
// up. The count is 2 because StartRecording has already stored frame zero.
TEST_F(GhostTest, RecordWritesAtMostOneFrameACall) {
    manager->StartRecording({}, Quaternion::identity());
    for (int i = 0; i < 30; ++i)
        frames.Step();  // half a second with no Record
    manager->Record({}, Quaternion::identity());
    EXPECT_EQ(manager->RecordedFrameCount(), 2u);
    manager->PauseRecording();
    frames.Step();
    manager->Record({}, Quaternion::identity());
    EXPECT_EQ(manager->RecordedFrameCount(), 2u);
}

TEST_F(GhostTest, NewNamesSkipNumbersTakenOnDiskOrInThePackage) {
    // Packaged: _g0, _g1, _g3 of level 7. On disk: _g2.
    std::filesystem::create_directories(Saved("x").parent_path());
    std::ofstream(Saved("Track_l7_g2")) << "{}";
    // Numbers 0 to 3 are all taken once both places are counted, so the next is 4. Looking at the
    // disk alone, or at the package alone, would give a name already in use.
    EXPECT_EQ(manager->NextFileName(7), "Track_l7_g4");
    EXPECT_EQ(manager->FileCount(7), 4);

    RecordRun(7, 0.2f);
    RecordRun(7, 0.2f);
    EXPECT_TRUE(std::filesystem::exists(Saved("Track_l7_g4")));
    EXPECT_TRUE(std::filesystem::exists(Saved("Track_l7_g5")));
    EXPECT_EQ(Read(Saved("Track_l7_g2")), "{}");  // nothing overwritten
    EXPECT_EQ(nlohmann::json::parse(Read(Saved("Track_l7_g5")))["m_fileName"], "Track_l7_g5");
}

// 35 % 32 is 3, so events 3 and 35 share one bit and give 8. Likewise 64 falls on bit 0, so {0, 1,
// 64} gives 1 + 2 = 3. Events 32 apart cannot be told apart after encoding.
TEST_F(GhostTest, EventsAreBitsOfTheirNumberModulo32) {
    EXPECT_EQ(GhostManager::EncodeEvents({3, 35}), 1u << 3);
    EXPECT_EQ(GhostManager::EncodeEvents({31}), 1u << 31);
    EXPECT_EQ(GhostManager::EncodeEvents({0, 1, 64}), 3u);
    EXPECT_EQ(GhostManager::EncodeEvents({}), 0u);
}

// Bit 31 is the sign bit of a 32-bit integer, so it is the one most easily lost or misread when
// the mask passes through JSON and back.
TEST_F(GhostTest, EventThirtyOneIsSavedAndFiredOnce) {
    RecordRun(3, 0.5f, [this] { manager->RecordEvent(31); });
    const auto data = GhostManager::FromJson(nlohmann::json::parse(Read(Saved("Track_l3_g0"))));
    ASSERT_TRUE(data);
    Actor actor;
    auto* player = GameObject::Create("Ghost")->AddComponent<GhostPlayer>();
    player->RegisterAiController(&actor);
    player->StartPlayback(std::make_shared<const GhostManager::GhostData>(*data));
    // Up to 120 frames, or 2 s, are allowed for a recording of 0.5 s, so a player that never
    // finishes fails the test instead of hanging it.
    for (int i = 0; i < 120 && !actor.finished; ++i)
        frames.Step();
    EXPECT_EQ(actor.journal, std::vector<std::string>{"event 31 metadata 0"});
    EXPECT_EQ(actor.finished, 1);
    EXPECT_FALSE(player->HasRecording());
}

// Level 7 has packaged numbers 0, 1 and 3. Loading stops at the missing 2, so two recordings are
// found and number 3 is not reached. Sorting is ascending, and an index outside the list gives
// nullptr.
TEST_F(GhostTest, PackagedRecordingsLoadUpToTheFirstGapAndAreOrdered) {
    EXPECT_EQ(manager->BuildFileNamesForLevel(7, GhostManager::TIME), 2);
    EXPECT_EQ(manager->GetGhostData(0)->m_fileName, "Track_l7_g1");  // 1.0 s before 2.0 s
    EXPECT_EQ(manager->GetGhostData(1)->m_fileName, "Track_l7_g0");
    EXPECT_EQ(manager->GetGhostData(-1), nullptr);
    EXPECT_EQ(manager->GetGhostData(2), nullptr);

    manager->SortFiles(7, GhostManager::FRAMES);  // 5 frames before 3
    EXPECT_EQ(manager->GetGhostData(0)->m_fileName, "Track_l7_g1");
    // A value that matches no compare type leaves the recordings in the order of their file
    // numbers.
    manager->SortFiles(7, static_cast<GhostManager::CompareType>(9));  // file order
    EXPECT_EQ(manager->GetGhostData(0)->m_fileName, "Track_l7_g0");

    // Removal shortens the list, so with one recording left index 1 is out of range and gives
    // nullptr.
    const auto taken = manager->GetAndRemoveGhostData(0);
    EXPECT_EQ(taken->m_fileName, "Track_l7_g0");
    EXPECT_EQ(manager->GetNumLoadedRecordings(), 1);
    EXPECT_EQ(manager->GetAndRemoveGhostData(1), nullptr);
}

// A damaged file differs from a missing one: number 0 cannot be read, but loading goes on to
// number 1. The capture is created first so that it sees the message logged during loading.
TEST_F(GhostTest, ADamagedRecordingIsLoggedAndSkipped) {
    Platform::LogCapture log;
    EXPECT_EQ(manager->BuildFileNamesForLevel(8, GhostManager::RANDOM), 1);
    EXPECT_EQ(manager->GetGhostData(0)->m_fileName, "Track_l8_g1");
    EXPECT_TRUE(log.Contains("Cannot open file."));
    EXPECT_EQ(GhostManager::LoadGhostData("Track_l99_g0"), nullptr);
}

// A recording of `n` frames at 30 a second along x.
GhostManager::GhostDataPtr Line(int n) {
    GhostManager::GhostData data;
    data.m_fileName = "line";
    data.m_frameRate = 30.0f;
    for (int i = 0; i < n; ++i) {
        GhostManager::Frame frame;
        // x equals the frame index, so the expected x on the path is simply played time * 30.
        frame.position = {static_cast<float>(i), 0, 0};
        data.m_frames.push_back(frame);
    }
    return std::make_shared<const GhostManager::GhostData>(std::move(data));
}

TEST_F(GhostTest, AtTwiceTheSpeedSixtyFramesFinishAfterAboutOneSecond) {
    Actor actor;
    actor.rubberBand = 2.0f;
    // The speed factor is used only with this switch on. The 60 frames last 2 s at 30 a second,
    // and 1 s at factor 2.
    ASSERT_TRUE(GameplayTest::SetFields(*manager, R"({"m_useRubberBandingOnPlay": true})"));
    auto* player = GameObject::Create("Ghost")->AddComponent<GhostPlayer>();
    player->RegisterAiController(&actor);
    player->StartPlayback(Line(60));
    frames.Step();  // its first frame takes the rubber-banding switch
    double seconds = Engine::Time::timeAsDouble();
    // The 5 s limit ends the loop if playback never finishes.
    while (!actor.finished && seconds < 5.0) {
        frames.Step();
        seconds = Engine::Time::timeAsDouble();
    }
    EXPECT_EQ(actor.finished, 1);
    EXPECT_NEAR(seconds, 1.0, 0.05);
}

TEST_F(GhostTest, ThePoseIsDrawnFromTheStartTowardThePathForTheFirstThreeSeconds) {
    Actor actor;
    GameObject* object = GameObject::Create("Ghost");
    // Set before playback starts, because the blend begins at the pose the object has then. Being
    // off the path in z only, it separates the blend (z) from the progress along the path (x).
    object->transform().SetPosition({0, 0, 10});
    auto* player = object->AddComponent<GhostPlayer>();
    ASSERT_TRUE(GameplayTest::SetFields(*player, R"({"m_fixedUpdate": false})"));
    player->RegisterAiController(&actor);
    player->StartPlayback(Line(300));
    frames.Step();
    // Half-way through the blend the pose is half-way between the start and the path.
    for (int i = 0; i < 89; ++i)
        frames.Step();
    // 90 frames of 1/60 s make 1.5 s, half of the 3 s blend. The path is then at x = 1.5 * 30 = 45
    // and z = 0, so half-way from (0, 0, 10) is x = 22.5 and z = 5. After 120 more frames the time
    // is 3.5 s and the pose lies on the path.
    ASSERT_NEAR(player->PlayedTime(), 1.5f, 1e-3f);
    EXPECT_NEAR(actor.position.z, 5.0f, 0.05f);
    EXPECT_NEAR(actor.position.x, 45.0f * 0.5f, 0.1f);
    for (int i = 0; i < 120; ++i)
        frames.Step();
    EXPECT_NEAR(actor.position.z, 0.0f, 1e-4f);
    EXPECT_NEAR(actor.position.x, player->PlayedTime() * 30.0f, 0.1f);
}

// After about 0.5 s of play the clock is held, then reset through the static event rather than
// through the player itself. The recording survives the reset, and rewinding by more than has been
// played stops at 0 instead of going negative.
TEST_F(GhostTest, AResetStartsTheClockOverAndAStillActorHoldsIt) {
    Actor actor;
    auto* player = GameObject::Create("Ghost")->AddComponent<GhostPlayer>();
    player->RegisterAiController(&actor);
    player->StartPlayback(Line(300));
    for (int i = 0; i < 30; ++i)
        frames.Step();
    EXPECT_GT(player->PlayedTime(), 0.4f);
    actor.moving = false;
    const float held = player->PlayedTime();
    frames.Step();
    EXPECT_EQ(player->PlayedTime(), held);
    GhostPlayer::SendGhostResetEvent();
    EXPECT_EQ(player->PlayedTime(), 0.0f);
    EXPECT_TRUE(player->HasRecording());
    player->Rewind(5.0f);
    EXPECT_EQ(player->PlayedTime(), 0.0f);
}

}  // namespace
