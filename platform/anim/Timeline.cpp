/*
 * Turns timeline JSON into TimelineAsset objects that playback code can share as read-only data.
 * Load looks a path up in a process-wide cache and, on a miss, reads the JSON and hands it to
 * Parse, which runs the strict reader Read. Read picks one reader per track type, and each of
 * these validates its list, appends to the track and sorts by time. A fault anywhere is thrown as
 * a Fault and caught only in Parse, which logs it and returns null, so callers get a complete
 * asset or none. The AnimationClip codec at the end stands apart: it reads one clip value and
 * reports errors through its FieldContext.
 */
#include "platform/anim/Timeline.h"

#include "platform/anim/TimelineSystem.h"
#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace Engine {

namespace {

constexpr const char* LOG = "anim";

// Built on the first call, so it exists however early in start-up a timeline is loaded. Entries
// are keyed by the path exactly as given: two spellings of one file would make two entries.
std::map<std::string, std::shared_ptr<const TimelineAsset>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const TimelineAsset>, std::less<>> cache;
    return cache;
}

// Tested on the double before narrowing, because converting a value beyond float's range is
// undefined. 1e39, for instance, is a finite double but exceeds the largest float (about 3.4e38),
// so it is refused here.
bool FitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// The first fault found; a timeline half read would play the wrong story,
// so any fault refuses the whole file.
struct Fault {
    // Carries the place inside the document, such as "tracks[2] keys[0]: ...", where there is one;
    // Parse adds the name of the file.
    std::string message;
};

// A missing key yields the fallback, or a fault when none is given. A key that is present must be
// valid even if there is a fallback: "start": null is a fault, not 0.
double Seconds(const nlohmann::json& node, const char* key, const std::string& where,
               std::optional<double> fallback = std::nullopt) {
    auto it = node.find(key);
    if (it == node.end()) {
        if (fallback) return *fallback;
        throw Fault{fmt::format("{}: needs \"{}\"", where, key)};
    }
    // The type test comes first because get<double>() throws the JSON library's own exception on a
    // non-number, and the message would then lose the place held in `where`.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0)
        throw Fault{fmt::format("{}: \"{}\" must be a number of seconds, 0 or more", where, key)};
    return it->get<double>();
}

// Missing and "" look the same to the caller. Those that need a value test for empty afterwards,
// as ReadAnimation does for "state" and ReadSignals for "method".
std::string Text(const nlohmann::json& node, const char* key, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return {};
    if (!it->is_string()) throw Fault{fmt::format("{}: \"{}\" must be a text", where, key)};
    return it->get<std::string>();
}

// A missing key gives a default Vector3, so a transform key may leave out position or rotation. A
// list that is present needs exactly three numbers, each within float's range.
Vector3 Triple(const nlohmann::json& node, const char* key, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end()) return {};
    if (!it->is_array() || it->size() != 3)
        throw Fault{fmt::format("{}: \"{}\" must be a list of 3 numbers", where, key)};
    float v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& n = (*it)[i];
        if (!n.is_number() || !FitsFloat(n.get<double>()))
            throw Fault{fmt::format("{}: \"{}\" must be a list of 3 numbers", where, key)};
        v[i] = n.get<float>();
    }
    return {v[0], v[1], v[2]};
}

// The result refers into `node`, so it is valid only while that document lives. An empty list is
// accepted; a missing one is a fault.
const nlohmann::json& List(const nlohmann::json& node, const char* key, const std::string& where) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array())
        throw Fault{fmt::format("{}: needs a list \"{}\"", where, key)};
    return *it;
}

void ReadActivation(const nlohmann::json& node, const std::string& where,
                    TimelineAsset::Track& track) {
    const auto& list = List(node, "intervals", where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& pair = list[i];
        const std::string at = fmt::format("{} intervals[{}]", where, i);
        // The size is checked before pair[0] and pair[1] are touched, since indexing a const array
        // past its end is undefined.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number() ||
            !std::isfinite(pair[0].get<double>()) || !std::isfinite(pair[1].get<double>()))
            throw Fault{fmt::format("{}: an interval is [start, end] in seconds", at)};
        TimelineAsset::Interval interval{pair[0].get<double>(), pair[1].get<double>()};
        // Equal ends pass, so [2, 2] is kept as an interval of no length. Overlapping intervals
        // are kept as written too, not merged.
        if (interval.start < 0.0 || interval.end < interval.start)
            throw Fault{
                fmt::format("{}: an interval runs from 0 or later to its start or later", at)};
        track.intervals.push_back(interval);
    }
    // Files may list intervals in any order: [3, 5], [1, 2] is stored as [1, 2], [3, 5]. The
    // stable sort keeps file order between equal starts, so the result is the same on every
    // platform. The other track readers sort for the same reason.
    std::stable_sort(track.intervals.begin(), track.intervals.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
}

// "state" and "duration" are required, while "start" and "length" fall back to 0. "duration" is
// the clip's time on the track; "length" goes into the AnimationClip itself.
void ReadAnimation(const nlohmann::json& node, const std::string& where,
                   TimelineAsset::Track& track) {
    const auto& list = List(node, "clips", where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& c = list[i];
        const std::string at = fmt::format("{} clips[{}]", where, i);
        if (!c.is_object()) throw Fault{fmt::format("{}: a clip is an object", at)};
        TimelineAsset::Clip clip;
        clip.animationClip.name = Text(c, "state", at);
        if (clip.animationClip.name.empty())
            throw Fault{fmt::format("{}: a clip needs a \"state\"", at)};
        clip.start = Seconds(c, "start", at, 0.0);
        clip.duration = Seconds(c, "duration", at);
        const double length = Seconds(c, "length", at, 0.0);
        // Seconds accepts any finite double, so the range must be checked before the cast to float
        // below.
        if (!FitsFloat(length)) throw Fault{fmt::format("{}: \"length\" is out of range", at)};
        clip.animationClip.length = static_cast<float>(length);
        track.clips.push_back(std::move(clip));
    }
    std::stable_sort(track.clips.begin(), track.clips.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
}

// Only "time" is required. Keys sharing a time are all kept, in file order.
void ReadTransform(const nlohmann::json& node, const std::string& where,
                   TimelineAsset::Track& track) {
    const auto& list = List(node, "keys", where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& k = list[i];
        const std::string at = fmt::format("{} keys[{}]", where, i);
        if (!k.is_object()) throw Fault{fmt::format("{}: a key is an object", at)};
        TimelineAsset::TransformKey key;
        key.time = Seconds(k, "time", at);
        key.position = Triple(k, "position", at);
        key.eulerAngles = Triple(k, "rotation", at);
        track.keys.push_back(key);
    }
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Relies on track.target being filled already, which Read does before it calls any track reader.
void ReadSignals(const nlohmann::json& node, const std::string& where,
                 TimelineAsset::Track& track) {
    const auto& list = List(node, "signals", where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& s = list[i];
        const std::string at = fmt::format("{} signals[{}]", where, i);
        if (!s.is_object()) throw Fault{fmt::format("{}: a signal is an object", at)};
        TimelineAsset::Signal signal;
        signal.time = Seconds(s, "time", at);
        // The track's target is inherited only when the key is absent. An explicit "target": ""
        // stays empty, which is why this tests contains() and not an empty text.
        signal.target = s.contains("target") ? Text(s, "target", at) : track.target;
        signal.component = Text(s, "component", at);
        signal.method = Text(s, "method", at);
        if (signal.method.empty()) throw Fault{fmt::format("{}: a signal needs a \"method\"", at)};
        if (auto it = s.find("args"); it != s.end()) {
            if (!it->is_array()) throw Fault{fmt::format("{}: \"args\" must be a list", at)};
            signal.args = *it;
        }
        track.signals.push_back(std::move(signal));
    }
    std::stable_sort(track.signals.begin(), track.signals.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
}

// Scans every entry instead of taking the last one, because the lists are sorted by start. With
// [0, 10] and [2, 3] the last interval ends at 3, but the track runs to 10. A track without
// entries gives 0.
double LastTime(const TimelineAsset::Track& t) {
    double last = 0.0;
    for (const auto& i : t.intervals)
        last = std::max(last, i.end);
    for (const auto& c : t.clips)
        last = std::max(last, c.end());
    for (const auto& k : t.keys)
        last = std::max(last, k.time);
    for (const auto& s : t.signals)
        last = std::max(last, s.time);
    return last;
}

// Throws Fault or a JSON library exception on bad input, so it must be called under Parse's
// handlers. The asset is local until it is returned, and a throw part way discards it.
std::shared_ptr<TimelineAsset> Read(const nlohmann::json& doc) {
    if (!doc.is_object()) throw Fault{"a timeline file is an object"};
    auto asset = std::make_shared<TimelineAsset>();
    const std::string mode = Text(doc, "endMode", "timeline");
    if (mode == "reset") {
        asset->endMode = TimelineAsset::EndMode::Reset;
    } else if (mode.empty() || mode == "hold") {
        asset->endMode = TimelineAsset::EndMode::Hold;
    } else {
        throw Fault{fmt::format("\"endMode\" is \"hold\" or \"reset\", not \"{}\"", mode)};
    }
    const auto& tracks = List(doc, "tracks", "timeline");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const auto& node = tracks[i];
        const std::string where = fmt::format("tracks[{}]", i);
        if (!node.is_object()) throw Fault{fmt::format("{}: a track is an object", where)};
        TimelineAsset::Track track;
        track.name = Text(node, "name", where);
        track.target = Text(node, "target", where);
        const std::string type = Text(node, "type", where);
        if (type == "activation") {
            track.type = TimelineAsset::TrackType::Activation;
            ReadActivation(node, where, track);
        } else if (type == "animation") {
            track.type = TimelineAsset::TrackType::Animation;
            ReadAnimation(node, where, track);
        } else if (type == "transform") {
            track.type = TimelineAsset::TrackType::Transform;
            ReadTransform(node, where, track);
        } else if (type == "signal") {
            track.type = TimelineAsset::TrackType::Signal;
            ReadSignals(node, where, track);
        } else {
            throw Fault{fmt::format("{}: unknown track type \"{}\"", where, type)};
        }
        asset->tracks.push_back(std::move(track));
    }
    // A written duration wins even when it is shorter than the content, and entries past it stay
    // in the tracks. Otherwise the latest time on any track is used: tracks ending at 4 and 6.5
    // give 6.5.
    if (doc.contains("duration")) {
        asset->duration = Seconds(doc, "duration", "timeline");
    } else {
        for (const auto& t : asset->tracks)
            asset->duration = std::max(asset->duration, LastTime(t));
    }
    return asset;
}

}  // namespace

// `what` only names the source in log lines. Both handlers are needed: Fault is not derived from
// the library's exception type.
std::shared_ptr<const TimelineAsset> TimelineAsset::Parse(const nlohmann::json& doc,
                                                          const std::string& what) {
    try {
        return Read(doc);
    } catch (const Fault& f) {
        Platform::Log::Error(LOG, "timeline '{}' not read: {}", what, f.message);
    } catch (const nlohmann::json::exception& e) {
        Platform::Log::Error(LOG, "timeline '{}' not read: {}", what, e.what());
    }
    return nullptr;
}

// Returns null, already logged, on any failure. Callers asking for the same path share one asset.
std::shared_ptr<const TimelineAsset> TimelineAsset::Load(const std::string& path) {
    TimelineSystem::Instance();  // its reset forgets the files read
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    if (!Platform::Resources::Resolve(path)) {
        Platform::Log::Error(LOG, "timeline file '{}' is not packaged", path);
        return nullptr;
    }
    auto json = Platform::Resources::LoadJson(path);
    if (!json) return nullptr;  // the loader said why
    auto asset = Parse(*json, path);
    // Only successes are stored, so a file that failed is read, and its error logged, again on the
    // next call.
    if (asset) cache.emplace(path, asset);
    return asset;
}

// Drops only the cache's own references. An asset still held elsewhere stays alive, while the next
// Load of its path reads a new one.
void TimelineAsset::ClearCache() {
    Cache().clear();
}

// Accepts a bare name, which gets length 0, or an object in which both keys are optional.
bool FieldCodec<AnimationClip>::Read(const nlohmann::json& in, AnimationClip& out,
                                     FieldContext& ctx) {
    if (in.is_string()) {
        out = AnimationClip{in.get<std::string>(), 0.0f};
        return true;
    }
    if (!in.is_object())
        return ctx.Fail(fmt::format(R"(expected a clip name or {{"name", "length"}}, found {})",
                                    detail::JsonTypeName(in)));
    // Filled separately and moved to `out` only at the end, so a failure leaves the caller's value
    // untouched.
    AnimationClip clip;
    if (auto it = in.find("name"); it != in.end()) {
        if (!it->is_string()) return ctx.Fail("a clip's \"name\" must be a text");
        clip.name = it->get<std::string>();
    }
    if (auto it = in.find("length"); it != in.end()) {
        if (!it->is_number() || !FitsFloat(it->get<double>()) || it->get<double>() < 0.0)
            return ctx.Fail("a clip's \"length\" must be a number of seconds, 0 or more");
        clip.length = it->get<float>();
    }
    out = std::move(clip);
    return true;
}

}  // namespace Engine
