/*
 * Builds mixers from JSON and works out the volume of each group. A snapshot move goes through
 * StartTransition, which either sets m_snapshotVolumes at once or leaves a transition for Advance
 * to step. Apply then copies those volumes into the groups and lays the exposed values that are
 * set on top, so m_snapshotVolumes never contains an exposed value. Volumes are stored in decibels
 * by group index and become linear gain only in EffectiveGain. AdvanceAll reaches the mixers
 * through a list of weak pointers, separate from the cache that Load uses.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioSystem.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

std::map<std::string, AudioMixerPtr, std::less<>>& Loaded() {
    static std::map<std::string, AudioMixerPtr, std::less<>> mixers;
    return mixers;
}

// Every mixer made, loaded or not, for the audio system's step.
std::vector<std::weak_ptr<AudioMixer>>& Live() {
    // Weak, so being listed here does not keep a mixer alive.
    static std::vector<std::weak_ptr<AudioMixer>> mixers;
    return mixers;
}

std::string Text(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ---- groups and snapshots

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    // Gains multiply up the tree: a group at -20 dB under a parent at -20 dB gets 0.1 * 0.1 =
    // 0.01. One silent group on the way makes the whole product 0.
    for (const AudioMixerGroup* g = this; g; g = g->m_parent)
        gain *= AudioMixer::DbToGain(g->m_volume);
    return gain;
}

float AudioMixerSnapshot::VolumeOf(const AudioMixerGroup& group) const {
    const auto it = m_volumes.find(group.name());
    return it == m_volumes.end() ? 0.0f : it->second;
}

void AudioMixerSnapshot::TransitionTo(float seconds) const {
    m_mixer->StartTransition(*this, seconds);
}

// ---- the mixer

float AudioMixer::DbToGain(float db) {
    // Written as a negated comparison so that NaN also gives silence. Above the floor, -20 dB
    // gives 10^-1 = 0.1.
    if (!(db > SILENCE_DB)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixer::GainToDb(float gain) {
    if (!(gain > 0.0f)) return SILENCE_DB;
    // Tiny gains are held at the floor, so the result is never below SILENCE_DB; a gain of 0.5
    // gives about -6 dB.
    return std::max(SILENCE_DB, 20.0f * std::log10(gain));
}

AudioMixerPtr AudioMixer::Load(std::string_view path) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    const auto text = Platform::Resources::LoadText(path);
    if (!text) {
        Platform::Log::Error("audio", "mixer '{}' is not packaged", path);
        return nullptr;
    }
    AudioMixerPtr mixer = FromJson(std::string(path), *text);
    if (mixer) loaded.emplace(std::string(path), mixer);
    return mixer;
}

AudioMixerPtr AudioMixer::FromJson(std::string name, const std::string& jsonText) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which fails the
    // is_object test below.
    const nlohmann::json json = nlohmann::json::parse(jsonText, nullptr, false);
    if (!json.is_object() || !json.contains("groups") || !json["groups"].is_array() ||
        json["groups"].empty()) {
        Platform::Log::Error("audio", "mixer '{}' is not a mixer file (an object with groups)",
                             name);
        return nullptr;
    }
    AudioSystem::Install();  // transitions step with the frames
    auto mixer = std::make_shared<AudioMixer>();
    mixer->m_name = name;
    for (const auto& g : json["groups"]) {
        const std::string groupName = g.is_object() ? Text(g, "name") : std::string();
        // Snapshots, exposed parameters and parents all refer to groups by name, so names must be
        // unique. The first group with a name wins.
        if (groupName.empty() || mixer->FindGroup(groupName)) {
            Platform::Log::Error("audio", "mixer '{}': a group without a name of its own left out",
                                 name);
            continue;
        }
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_mixer = mixer.get();
        group->m_name = groupName;
        // The first group accepted becomes the top one, and a "parent" it may name is not read.
        if (!mixer->m_groups.empty()) {
            const std::string parentName = Text(g, "parent");
            // Only groups already accepted can be found, so the parent chain cannot form a loop
            // and EffectiveGain's walk always ends. It also means that the children of a left-out
            // group are left out too.
            AudioMixerGroup* parent = mixer->FindGroup(parentName);
            if (!parent) {
                Platform::Log::Error(
                    "audio", "mixer '{}': group '{}' names no group listed before it; left out",
                    name, groupName);
                continue;
            }
            group->m_parent = parent;
            group->m_path = parent->m_path + "/" + groupName;
        } else {
            group->m_path = groupName;
        }
        // The index is the group's position in m_groups, and volume vectors are laid out in the
        // same order. Reordering or removing groups later would break that match.
        group->m_index = static_cast<int>(mixer->m_groups.size());
        mixer->m_groups.push_back(std::move(group));
    }
    if (mixer->m_groups.empty()) {
        Platform::Log::Error("audio", "mixer '{}' has no group", name);
        return nullptr;
    }
    if (json.contains("snapshots") && json["snapshots"].is_array()) {
        for (const auto& sn : json["snapshots"]) {
            const std::string snapshotName = sn.is_object() ? Text(sn, "name") : std::string();
            if (snapshotName.empty() || mixer->FindSnapshot(snapshotName)) {
                Platform::Log::Error(
                    "audio", "mixer '{}': a snapshot without a name of its own left out", name);
                continue;
            }
            auto snapshot = std::make_unique<AudioMixerSnapshot>();
            snapshot->m_mixer = mixer.get();
            snapshot->m_name = snapshotName;
            if (sn.contains("volumes") && sn["volumes"].is_object()) {
                for (const auto& [groupName, volume] : sn["volumes"].items()) {
                    if (!mixer->FindGroup(groupName) || !volume.is_number() ||
                        !std::isfinite(volume.get<double>())) {
                        Platform::Log::Error("audio",
                                             "mixer '{}': snapshot '{}' volume of '{}' left out",
                                             name, snapshotName, groupName);
                        continue;
                    }
                    snapshot->m_volumes[groupName] = volume.get<float>();
                }
            }
            mixer->m_snapshots.push_back(std::move(snapshot));
        }
    }
    if (json.contains("exposed") && json["exposed"].is_array()) {
        for (const auto& e : json["exposed"]) {
            const std::string parameter = e.is_object() ? Text(e, "name") : std::string();
            AudioMixerGroup* group = e.is_object() ? mixer->FindGroup(Text(e, "group")) : nullptr;
            if (parameter.empty() || !group) {
                Platform::Log::Error("audio",
                                     "mixer '{}': an exposed parameter without a name or group "
                                     "left out",
                                     name);
                continue;
            }
            // A later entry with the same parameter name replaces the earlier one. The value
            // starts unset, so the snapshot's volume shows through.
            mixer->m_exposed[parameter] = Exposed{static_cast<std::size_t>(group->index()), {}};
        }
    }
    // Apply reads one entry per group, so the vector needs its full size even when the file has no
    // snapshot; all groups then stay at 0 dB.
    mixer->m_snapshotVolumes.assign(mixer->m_groups.size(), 0.0f);
    const std::string start = Text(json, "startSnapshot");
    // An unknown start name does not fall back to the first snapshot: it is logged, and no
    // snapshot is current.
    const AudioMixerSnapshot* first =
        start.empty() ? (mixer->m_snapshots.empty() ? nullptr : mixer->m_snapshots.front().get())
                      : mixer->FindSnapshot(start);
    if (!start.empty() && !first)
        Platform::Log::Error("audio", "mixer '{}': no start snapshot '{}'", name, start);
    if (first) first->TransitionTo(0.0f);
    mixer->Apply(mixer->m_snapshotVolumes);
    // Expired entries are swept whenever a mixer is added, which keeps the list from growing over
    // repeated loads.
    std::erase_if(Live(), [](const std::weak_ptr<AudioMixer>& m) { return m.expired(); });
    Live().push_back(mixer);
    return mixer;
}

void AudioMixer::Unload() {
    // Mixers still held elsewhere live on and keep being stepped through Live(), but a later Load
    // of the path makes a new, separate one.
    Loaded().clear();
}

void AudioMixer::AdvanceAll(double unscaledDelta) {
    // Copied: nothing here makes mixers, but a holder may drop one.
    const auto live = Live();
    for (const auto& weak : live) {
        // The lock keeps the mixer alive until its step is done.
        if (const AudioMixerPtr mixer = weak.lock()) mixer->Advance(unscaledDelta);
    }
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : m_groups) {
        // A plain, case-sensitive substring test on the whole path: "Music" finds "Master/Music"
        // and also anything below it.
        if (g->path().find(subPath) != std::string::npos) out.push_back(g.get());
    }
    return out;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : m_groups) {
        if (g->name() == name) return g.get();
    }
    return nullptr;
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (const auto& s : m_snapshots) {
        if (s->name() == name) return s.get();
    }
    return nullptr;
}

std::vector<float> AudioMixer::VolumesOf(const AudioMixerSnapshot& snapshot) const {
    std::vector<float> volumes;
    volumes.reserve(m_groups.size());
    for (const auto& g : m_groups)
        volumes.push_back(snapshot.VolumeOf(*g));
    return volumes;
}

void AudioMixer::StartTransition(const AudioMixerSnapshot& target, float seconds) {
    m_current = &target;
    // Negated so that a NaN duration also moves at once.
    if (!(seconds > 0.0f)) {
        m_transition.reset();
        m_snapshotVolumes = VolumesOf(target);
        Apply(m_snapshotVolumes);
        return;
    }
    // Starts from the volumes reached so far, so interrupting a running transition causes no jump.
    // The target's volumes are looked up in each Advance.
    m_transition = Transition{m_snapshotVolumes, 0.0, seconds};
}

void AudioMixer::Advance(double unscaledDelta) {
    if (!m_transition || !m_current) return;
    Transition& t = *m_transition;
    t.elapsed += std::max(0.0, unscaledDelta);
    const std::vector<float> to = VolumesOf(*m_current);
    // Float steps such as ten 0.1 s frames must finish a 1 s transition.
    const double f = t.elapsed + 1e-9 >= t.seconds ? 1.0 : t.elapsed / t.seconds;
    // Linear in decibels, not in gain: going from 0 to -80 dB over 2 s, 0.5 s in gives f = 0.25
    // and -20 dB.
    for (std::size_t i = 0; i < to.size(); ++i)
        m_snapshotVolumes[i] = static_cast<float>(t.from[i] + (to[i] - t.from[i]) * f);
    if (f >= 1.0) {
        // Lands on the exact target values, free of rounding left by the interpolation.
        m_snapshotVolumes = to;
        m_transition.reset();
    }
    Apply(m_snapshotVolumes);
}

void AudioMixer::Apply(const std::vector<float>& snapshotVolumes) {
    // The order matters: snapshot volumes go in first, then the set parameters override them. If
    // two set parameters share a group, the one later in name order wins.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_groups[i]->m_volume = snapshotVolumes[i];
    for (const auto& [parameter, exposed] : m_exposed) {
        if (exposed.value) m_groups[exposed.group]->m_volume = *exposed.value;
    }
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    const auto it = m_exposed.find(name);
    // A value that is not finite is refused as well, and the earlier setting stays.
    if (it == m_exposed.end() || !std::isfinite(value)) return false;
    it->second.value = value;
    Apply(m_snapshotVolumes);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    const auto it = m_exposed.find(name);
    if (it == m_exposed.end()) return false;
    // Reads the group's volume as it stands, so an unset parameter reports what the snapshot or
    // transition gives.
    value = m_groups[it->second.group]->volume();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    const auto it = m_exposed.find(name);
    if (it == m_exposed.end()) return false;
    it->second.value.reset();
    // Applying again returns the group to its snapshot volume now instead of at the next change.
    Apply(m_snapshotVolumes);
    return true;
}

}  // namespace Engine
