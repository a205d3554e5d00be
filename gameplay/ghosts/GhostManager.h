#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBGameplay {

// Records one run of a moving actor at a fixed rate (pose, numbered events,
// keyed extra values) and keeps it as a ghost file; loads and orders the
// packaged recordings of a level for playback (GhostPlayer).
//
// A recording is saved as "<persistent data>/Resources/GhostData/" +
// "Track_l<level>_g<n>.bytes", the folder packaged recordings are built
// from, and read back as the packaged resource "GhostData/Track_l<level>_g<n>".
// The file is the UTF-8 JSON of one GhostData (no byte-order mark):
//   {"m_fileName": "Track_l3_g0", "m_recordingTime": 2.0, "m_frameRate": 30,
//    "m_frames": [{"position": {"x", "y", "z"}, "rotation": {"x", "y", "z", "w"},
//                  "events": bits, "metadata": [{"key", "vector3Value": {"x", "y", "z"},
//                                                "integerValue", "floatValue"}]}]}
// A new recording takes the first number free both on disk and in the
// package, so no save of a run overwrites another.
//
// Life cycle: a scene singleton (MonoSingleton); Init: not recording. Time is
// the time since the level loaded. Main thread only.
class GhostManager final : public ZBCore::Utils::MonoSingleton<GhostManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBGameplay.GhostManager";
    static constexpr const char* SAVE_FOLDER = "Resources/GhostData/";
    static constexpr const char* RESOURCE_FOLDER = "GhostData/";
    static constexpr const char* FILE_EXTENSION = ".bytes";
    static void RegisterType();

    struct Metadata {
        std::int32_t key = 0;
        Engine::Vector3 vector3Value;
        std::int32_t integerValue = 0;
        float floatValue = 0.0f;

        Metadata() = default;
        Metadata(std::int32_t k, const Engine::Vector3& v) : key(k), vector3Value(v) {}
        Metadata(std::int32_t k, std::int32_t i) : key(k), integerValue(i) {}
        Metadata(std::int32_t k, float f) : key(k), floatValue(f) {}
        Metadata(std::int32_t k, const Engine::Vector3& v, std::int32_t i, float f)
            : key(k), vector3Value(v), integerValue(i), floatValue(f) {}
    };

    struct Frame {
        Engine::Vector3 position;
        Engine::Quaternion rotation = Engine::Quaternion::identity();
        // Bit e: event number e mod 32 happened since the previous frame.
        std::uint32_t events = 0;
        std::vector<Metadata> metadata;
    };

    struct GhostData {
        std::string m_fileName;
        float m_recordingTime = 0.0f;
        float m_frameRate = 30.0f;
        std::vector<Frame> m_frames;
    };
    using GhostDataPtr = std::shared_ptr<const GhostData>;

    enum CompareType : int { TIME = 0, FRAMES = 1, RANDOM = 2 };

    // ---- recording
    void StartRecording(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    // At most one frame a call, once more than the next frame time has passed.
    void Record(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void RecordEvent(std::int32_t recordedEvent);
    void AddMetadata(std::int32_t key, const Engine::Vector3& value);
    void AddMetadata(std::int32_t key, float value);
    void AddMetadata(std::int32_t key, std::int32_t value);
    void PauseRecording() { m_paused = true; }
    void ResumeRecording() { m_paused = false; }
    // Saves the run as the level's next recording.
    void FinishRecording(std::int32_t id);
    bool IsRecording() const { return m_record; }
    std::size_t RecordedFrameCount() const { return m_ghostDataList.size(); }

    // The first name free on disk and in the package; FileCount is its number.
    std::string NextFileName(std::int32_t id) const;
    std::int32_t FileCount(std::int32_t id) const;
    static std::string GhostFileName(std::int32_t id, std::int32_t n);
    // The packaged recording loads.
    static bool GhostFileExists(std::int32_t id, std::int32_t n);
    static std::filesystem::path SaveFolder();

    // ---- loading
    std::int32_t BuildFileNamesForLevel(std::int32_t levelId, CompareType compareType);
    void SortFiles(std::int32_t levelId, CompareType compareType);
    std::int32_t GetNumLoadedRecordings() const {
        return static_cast<std::int32_t>(m_loadedGhostFiles.size());
    }
    // Null outside the list.
    GhostDataPtr GetGhostData(std::int32_t index) const;
    GhostDataPtr GetAndRemoveGhostData(std::int32_t index);
    static GhostDataPtr LoadGhostData(const std::string& fileName) {
        return RetrieveGhostData(fileName);
    }
    static GhostDataPtr RetrieveGhostData(const std::string& fileName);
    static bool RubberBandingOnPlay();

    // The file's JSON, and back (none, logged, for anything but that form).
    static nlohmann::json ToJson(const GhostData& data);
    static std::optional<GhostData> FromJson(const nlohmann::json& json);
    // Encodes the event numbers as a bit set (e sets bit e mod 32).
    static std::uint32_t EncodeEvents(const std::vector<std::int32_t>& events);

protected:
    void Init() override;

private:
    void WriteFrame(const Engine::Vector3& position, const Engine::Quaternion& rotation);
    void SaveGhostData(std::int32_t id);
    float TimeSinceStart() const;

    float m_frameRate = 30.0f;
    bool m_useRubberBandingOnPlay = false;
    bool m_record = false;
    std::vector<std::int32_t> m_pendingEvents;
    std::vector<Metadata> m_pendingMetadata;
    std::vector<Frame> m_ghostDataList;
    float m_nextFrameTime = 0.0f;
    float m_frameDuration = 0.0f;
    float m_finishingTime = -1.0f;
    float m_recordingStartTime = 0.0f;
    std::vector<GhostDataPtr> m_loadedGhostFiles;
    std::int32_t m_nextRandomFileNameIndex = 0;
    bool m_paused = false;
};

}  // namespace ZBGameplay
