/*
 * Samples a run at a fixed rate into frames held in memory, writes them as one JSON file, and
 * reads packaged files back into an ordered list. StartRecording opens a run, Record adds frames
 * as their times pass, and FinishRecording saves and closes it; events and metadata given in
 * between wait in queues that the next written frame takes. Saving goes to the persistent data
 * folder while loading looks only in the packaged resources, so a new recording cannot be loaded
 * until it is packaged. Loaded recordings are shared and read-only, so a player can keep one after
 * the list drops it.
 */
#include "gameplay/ghosts/GhostManager.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Resources.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <system_error>

namespace ZBGameplay {

namespace {

constexpr const char* LOG = "gameplay";

nlohmann::json VectorJson(const Engine::Vector3& v) {
    return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

// Returns false for a missing key or a wrong type, so FromJson can refuse the file without an
// exception. Whole numbers pass too: 30 reads as 30.0.
bool ReadFloat(const nlohmann::json& in, const char* key, float& out) {
    const auto it = in.find(key);
    if (it == in.end() || !it->is_number()) return false;
    out = it->get<float>();
    return true;
}

bool ReadInt(const nlohmann::json& in, const char* key, std::int32_t& out) {
    const auto it = in.find(key);
    if (it == in.end() || !it->is_number_integer()) return false;
    // Read as 64 bits first, so that 3000000000 is refused instead of wrapping to a negative
    // number.
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// On failure `out` may be partly filled; callers must then drop it, as FromJson does.
bool ReadVector(const nlohmann::json& in, const char* key, Engine::Vector3& out) {
    const auto it = in.find(key);
    return it != in.end() && it->is_object() && ReadFloat(*it, "x", out.x) &&
           ReadFloat(*it, "y", out.y) && ReadFloat(*it, "z", out.z);
}

}  // namespace

void GhostManager::Init() {
    m_record = false;
}

float GhostManager::TimeSinceStart() const {
    return Engine::Time::timeSinceLevelLoad() - m_recordingStartTime;
}

// ---- recording

void GhostManager::StartRecording(const Engine::Vector3& position,
                                  const Engine::Quaternion& rotation) {
    // The queues are emptied before the first frame is written, so frame 0 carries no events or
    // metadata left over from an earlier run.
    m_ghostDataList.clear();
    m_pendingEvents.clear();
    m_pendingMetadata.clear();
    m_frameDuration = 1.0f / m_frameRate;
    WriteFrame(position, rotation);
    m_record = true;
    m_nextFrameTime = m_frameDuration;
    m_recordingStartTime = Engine::Time::timeSinceLevelLoad();
}

void GhostManager::Record(const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    if (!m_record || m_paused) return;
    // The due time advances by a fixed step, not from the current time, so late calls do not slow
    // the average rate. At 30 frames a second the due times are 1/30, 2/30, 3/30; after a long gap
    // each call adds one frame until the due time has caught up.
    if (TimeSinceStart() > m_nextFrameTime) {
        WriteFrame(position, rotation);
        m_nextFrameTime += m_frameDuration;
    }
}

void GhostManager::WriteFrame(const Engine::Vector3& position, const Engine::Quaternion& rotation) {
    Frame frame;
    frame.position = position;
    frame.rotation = rotation;
    frame.events = EncodeEvents(m_pendingEvents);
    m_pendingEvents.clear();
    // A moved-from vector has no guaranteed content, hence the clear() that follows before the
    // queue is used again.
    frame.metadata = std::move(m_pendingMetadata);
    m_pendingMetadata.clear();
    m_ghostDataList.push_back(std::move(frame));
}

// The order and number of repeats are lost: 1, 33 and 1 again all set bit 1. Event -1 gives ((-1)
// + 32) % 32 = 31. Playback reports the bit number, so only events 0 to 31 come back unchanged.
std::uint32_t GhostManager::EncodeEvents(const std::vector<std::int32_t>& events) {
    std::uint32_t bits = 0;
    for (const std::int32_t e : events) {
        // A negative number takes its bit as its remainder would name it from the top.
        const std::int32_t bit = ((e % 32) + 32) % 32;
        bits |= std::uint32_t{1} << bit;
    }
    return bits;
}

// Ignored outside a recording. A pause does not stop the queue: what arrives meanwhile goes into
// the first frame written after resuming.
void GhostManager::RecordEvent(std::int32_t recordedEvent) {
    if (m_record) m_pendingEvents.push_back(recordedEvent);
}

// Each overload fills one value and leaves the others at zero or default. The file stores all
// three without saying which was given, so the reader must know from the key which one to use.
void GhostManager::AddMetadata(std::int32_t key, const Engine::Vector3& value) {
    if (m_record) m_pendingMetadata.emplace_back(key, value);
}

void GhostManager::AddMetadata(std::int32_t key, float value) {
    if (m_record) m_pendingMetadata.emplace_back(key, value);
}

void GhostManager::AddMetadata(std::int32_t key, std::int32_t value) {
    if (m_record) m_pendingMetadata.emplace_back(key, value);
}

void GhostManager::FinishRecording(std::int32_t id) {
    if (!m_record) return;
    // The length must be taken before saving, since SaveGhostData copies it into the file. A
    // second call does nothing, because m_record is false by then.
    m_finishingTime = TimeSinceStart();
    SaveGhostData(id);
    m_record = false;
}

std::string GhostManager::GhostFileName(std::int32_t id, std::int32_t n) {
    return fmt::format("Track_l{}_g{}", id, n);
}

bool GhostManager::GhostFileExists(std::int32_t id, std::int32_t n) {
    const std::string path = RESOURCE_FOLDER + GhostFileName(id, n);
    Platform::Log::Info(LOG, "ghost recording looked up: {}", path);
    return Platform::Resources::Exists(path);
}

std::filesystem::path GhostManager::SaveFolder() {
    return Platform::Paths::PersistentDataPath() / SAVE_FOLDER;
}

// Counts up from 0 until a number is free in both places. With g0 on disk and g1 in the package
// the result is 2; with only g0 and g2 present it is 1, so this is the first gap, not a total.
std::int32_t GhostManager::FileCount(std::int32_t id) const {
    const std::filesystem::path folder = SaveFolder();
    for (std::int32_t n = 0;; ++n) {
        std::error_code ec;
        const bool onDisk =
            std::filesystem::exists(folder / (GhostFileName(id, n) + FILE_EXTENSION), ec);
        if (!onDisk && !GhostFileExists(id, n)) return n;
    }
}

std::string GhostManager::NextFileName(std::int32_t id) const {
    return GhostFileName(id, FileCount(id));
}

void GhostManager::SaveGhostData(std::int32_t id) {
    GhostData data;
    data.m_recordingTime = m_finishingTime;
    data.m_frameRate = m_frameRate;
    // A copy, so RecordedFrameCount() still answers for this run until the next StartRecording.
    data.m_frames = m_ghostDataList;
    data.m_fileName = NextFileName(id);

    const std::filesystem::path folder = SaveFolder();
    if (!Platform::Paths::CreateFolders(folder)) {
        Platform::Log::Error(LOG, "{}\n Cannot create file.", folder.string());
        return;
    }
    const std::filesystem::path path = folder / (data.m_fileName + FILE_EXTENSION);
    Platform::Log::Info(LOG, "ghost recording saved as {}", path.string());
    // Text that cannot be produced and a write that fails are both only logged; the caller gets no
    // result, and recording ends either way.
    const std::optional<std::string> text = Engine::JsonUtility::ToJson(ToJson(data));
    if (!text || !Platform::AtomicFile::Write(path, *text))
        Platform::Log::Error(LOG, "{}: the recording was not written\n Cannot write to file.",
                             path.string());
}

// ---- loading

std::int32_t GhostManager::BuildFileNamesForLevel(std::int32_t levelId, CompareType compareType) {
    SortFiles(levelId, compareType);
    return GetNumLoadedRecordings();
}

void GhostManager::SortFiles(std::int32_t levelId, CompareType compareType) {
    // Numbering must run from 0 without gaps: the count stops at the first missing file, and later
    // ones are not seen. A file that exists but does not parse is skipped, so the list can be
    // shorter than the count and holds no null entries.
    std::int32_t count = 0;
    while (GhostFileExists(levelId, count))
        ++count;
    m_loadedGhostFiles.clear();
    for (std::int32_t n = 0; n < count; ++n) {
        if (GhostDataPtr data = LoadGhostData(GhostFileName(levelId, n)))
            m_loadedGhostFiles.push_back(std::move(data));
    }
    // TIME puts the shortest run first, FRAMES the one with the most frames. Both sorts are
    // stable, so ties stay in file order: times 20, 15, 20 for g0, g1, g2 give g1, g0, g2. A value
    // outside the enum leaves file order.
    switch (compareType) {
        case TIME:
            std::stable_sort(m_loadedGhostFiles.begin(), m_loadedGhostFiles.end(),
                             [](const GhostDataPtr& a, const GhostDataPtr& b) {
                                 return a->m_recordingTime < b->m_recordingTime;
                             });
            break;
        case FRAMES:
            std::stable_sort(m_loadedGhostFiles.begin(), m_loadedGhostFiles.end(),
                             [](const GhostDataPtr& a, const GhostDataPtr& b) {
                                 return a->m_frames.size() > b->m_frames.size();
                             });
            break;
        case RANDOM:
            // Shuffles in place from the back: each step swaps the last open slot with one drawn
            // from the open slots, itself included. This relies on Range leaving out its upper
            // bound; with k = 3, r must be 0, 1 or 2.
            for (auto k = static_cast<int>(m_loadedGhostFiles.size()); k >= 2; --k) {
                const int r = Engine::Random::Range(0, k);
                std::swap(m_loadedGhostFiles[static_cast<std::size_t>(k - 1)],
                          m_loadedGhostFiles[static_cast<std::size_t>(r)]);
            }
            break;
        default:
            break;
    }
}

GhostManager::GhostDataPtr GhostManager::GetGhostData(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_loadedGhostFiles.size()) return nullptr;
    return m_loadedGhostFiles[static_cast<std::size_t>(index)];
}

GhostManager::GhostDataPtr GhostManager::GetAndRemoveGhostData(std::int32_t index) {
    GhostDataPtr data = GetGhostData(index);
    // A non-null result proves the index is in range. Later entries move down by one, so indices
    // held by callers shift.
    if (data) m_loadedGhostFiles.erase(m_loadedGhostFiles.begin() + index);
    return data;
}

// A missing resource gives null silently; text that is present but malformed gives null and an
// error in the log.
GhostManager::GhostDataPtr GhostManager::RetrieveGhostData(const std::string& fileName) {
    const std::optional<std::string> text =
        Platform::Resources::LoadText(std::string(RESOURCE_FOLDER) + fileName);
    if (!text) return nullptr;
    const std::optional<nlohmann::json> json = Engine::JsonUtility::FromJson(*text);
    std::optional<GhostData> data = json ? FromJson(*json) : std::nullopt;
    if (!data) {
        Platform::Log::Error(LOG, "{}: not a ghost recording\n Cannot open file.", fileName);
        return nullptr;
    }
    return std::make_shared<const GhostData>(std::move(*data));
}

bool GhostManager::RubberBandingOnPlay() {
    const GhostManager* manager = Instance();
    return manager && manager->m_useRubberBandingOnPlay;
}

// ---- file form

nlohmann::json GhostManager::ToJson(const GhostData& data) {
    nlohmann::json frames = nlohmann::json::array();
    for (const Frame& frame : data.m_frames) {
        nlohmann::json metadata = nlohmann::json::array();
        for (const Metadata& m : frame.metadata) {
            metadata.push_back({{"key", m.key},
                                {"vector3Value", VectorJson(m.vector3Value)},
                                {"integerValue", m.integerValue},
                                {"floatValue", m.floatValue}});
        }
        frames.push_back({{"position", VectorJson(frame.position)},
                          {"rotation",
                           {{"x", frame.rotation.x},
                            {"y", frame.rotation.y},
                            {"z", frame.rotation.z},
                            {"w", frame.rotation.w}}},
                          // A 32-bit signed number, as the format has always held it.
                          {"events", static_cast<std::int32_t>(frame.events)},
                          {"metadata", std::move(metadata)}});
    }
    return {{"m_fileName", data.m_fileName},
            {"m_recordingTime", data.m_recordingTime},
            {"m_frameRate", data.m_frameRate},
            {"m_frames", std::move(frames)}};
}

// All or nothing: one bad frame or metadata entry rejects the whole recording. Unknown keys are
// ignored, and an empty frame list is accepted.
std::optional<GhostManager::GhostData> GhostManager::FromJson(const nlohmann::json& json) {
    GhostData data;
    if (!json.is_object()) return std::nullopt;
    const auto name = json.find("m_fileName");
    const auto frames = json.find("m_frames");
    if (name == json.end() || !name->is_string() || frames == json.end() || !frames->is_array() ||
        !ReadFloat(json, "m_recordingTime", data.m_recordingTime) ||
        !ReadFloat(json, "m_frameRate", data.m_frameRate))
        return std::nullopt;
    data.m_fileName = name->get<std::string>();
    for (const nlohmann::json& in : *frames) {
        Frame frame;
        const auto rotation = in.is_object() ? in.find("rotation") : in.end();
        const auto events = in.is_object() ? in.find("events") : in.end();
        if (!in.is_object() || !ReadVector(in, "position", frame.position) ||
            rotation == in.end() || !rotation->is_object() ||
            !ReadFloat(*rotation, "x", frame.rotation.x) ||
            !ReadFloat(*rotation, "y", frame.rotation.y) ||
            !ReadFloat(*rotation, "z", frame.rotation.z) ||
            !ReadFloat(*rotation, "w", frame.rotation.w) || events == in.end() ||
            !events->is_number_integer())
            return std::nullopt;
        // Accepts the signed form ToJson writes and the unsigned form too: -2147483648 and
        // 2147483648 both become bit 31 alone.
        const auto bits = events->get<std::int64_t>();
        if (bits < std::numeric_limits<std::int32_t>::min() ||
            bits > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        frame.events = static_cast<std::uint32_t>(bits);
        // The only optional part of a frame; when present it must be an array of complete entries.
        if (const auto metadata = in.find("metadata"); metadata != in.end()) {
            if (!metadata->is_array()) return std::nullopt;
            for (const nlohmann::json& m : *metadata) {
                Metadata entry;
                if (!m.is_object() || !ReadInt(m, "key", entry.key) ||
                    !ReadVector(m, "vector3Value", entry.vector3Value) ||
                    !ReadInt(m, "integerValue", entry.integerValue) ||
                    !ReadFloat(m, "floatValue", entry.floatValue))
                    return std::nullopt;
                frame.metadata.push_back(entry);
            }
        }
        data.m_frames.push_back(std::move(frame));
    }
    return data;
}

}  // namespace ZBGameplay
