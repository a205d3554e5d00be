#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioMixer;

// One group of a mixer: sources routed to it play at its volume times that
// of every group above it.
class AudioMixerGroup {
public:
    const std::string& name() const { return m_name; }
    // "Master/Music": the names from the top group down.
    const std::string& path() const { return m_path; }
    AudioMixer& audioMixer() const { return *m_mixer; }
    // Null for the top group.
    AudioMixerGroup* parent() const { return m_parent; }
    int index() const { return m_index; }

    // Decibels now (snapshot, transition or exposed setting); -80 is silence.
    float volume() const { return m_volume; }
    // The linear gain sources routed here get: this group's and every
    // parent's volume, 0 at -80 dB or below.
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    AudioMixerGroup* m_parent = nullptr;
    std::string m_name;
    std::string m_path;
    int m_index = 0;
    float m_volume = 0.0f;
};

// A named set of group volumes the mixer can move to.
class AudioMixerSnapshot {
public:
    const std::string& name() const { return m_name; }
    AudioMixer& audioMixer() const { return *m_mixer; }
    // Decibels it gives the group (0 for a group it does not name).
    float VolumeOf(const AudioMixerGroup& group) const;

    // Moves the mixer here: at once when `seconds` is 0 or less, else
    // linearly over that many seconds of unscaled time.
    void TransitionTo(float seconds) const;

private:
    friend class AudioMixer;
    AudioMixer* m_mixer = nullptr;
    std::string m_name;
    std::map<std::string, float, std::less<>> m_volumes;  // group name -> dB
};

// The mix: groups in a tree (listed top first), the snapshots that set
// their volumes, and exposed parameters through which code sets a group's
// volume over whatever snapshot is in force. Read from a packaged JSON file
// once per path and shared, so every holder of the path sees one live mixer.
//
// File format ("Audio/MainMixer.json"):
//
//   {
//     "groups": [                              the first is the top group; each
//       {"name": "Master"},                    other names a parent listed before it
//       {"name": "Music", "parent": "Master"},
//       {"name": "SFX", "parent": "Master"}
//     ],
//     "snapshots": [                           volumes in dB; a group left out is 0 dB
//       {"name": "All", "volumes": {}},
//       {"name": "None", "volumes": {"Master": -80}}
//     ],
//     "startSnapshot": "All",                  optional; default the first snapshot
//     "exposed": [                             optional
//       {"name": "MusicVolume", "group": "Music"}
//     ]
//   }
//
// A file that is missing or not such an object loads nothing (logged); a
// group with an unknown parent, a snapshot naming an unknown group or an
// exposed parameter of an unknown group is logged and left out. Main thread.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float SILENCE_DB = -80.0f;

    // The mixer of that path, loaded on first use; null (logged) when it cannot be read.
    static std::shared_ptr<AudioMixer> Load(std::string_view path);
    // The same from a parsed file; `name` names it in log lines.
    static std::shared_ptr<AudioMixer> FromJson(std::string name, const std::string& jsonText);
    // Forgets the loaded mixers (an engine reset does it).
    static void Unload();

    const std::string& name() const { return m_name; }
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return m_groups; }
    // Groups whose path contains `subPath`, in the mixer's order; "" gives every group.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;
    AudioMixerGroup* FindGroup(std::string_view name) const;
    AudioMixerSnapshot* FindSnapshot(std::string_view name) const;
    const std::vector<std::unique_ptr<AudioMixerSnapshot>>& snapshots() const {
        return m_snapshots;
    }

    // The snapshot last moved to (while a transition runs: its target).
    const AudioMixerSnapshot* currentSnapshot() const { return m_current; }
    bool InTransition() const { return m_transition.has_value(); }

    // Exposed parameters, in dB: a set value holds over snapshots until
    // cleared. False for a name that is not exposed.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;
    bool ClearFloat(std::string_view name);

    // Steps a running transition by `unscaledDelta` seconds.
    void Advance(double unscaledDelta);
    // Steps every live mixer (the audio system, each frame).
    static void AdvanceAll(double unscaledDelta);

    // Decibels to a linear gain, and back.
    static float DbToGain(float db);
    static float GainToDb(float gain);

private:
    friend class AudioMixerSnapshot;
    struct Transition {
        std::vector<float> from;
        double elapsed = 0.0;
        double seconds = 0.0;
    };
    struct Exposed {
        std::size_t group = 0;
        std::optional<float> value;
    };

    void StartTransition(const AudioMixerSnapshot& target, float seconds);
    void Apply(const std::vector<float>& snapshotVolumes);
    std::vector<float> VolumesOf(const AudioMixerSnapshot& snapshot) const;

    std::string m_name;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
    std::map<std::string, Exposed, std::less<>> m_exposed;
    const AudioMixerSnapshot* m_current = nullptr;
    std::vector<float> m_snapshotVolumes;  // what snapshots and transitions set, by group
    std::optional<Transition> m_transition;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

// A snapshot as a scene file names it: its mixer's path and its name.
// Holding it keeps the mixer.
struct AudioMixerSnapshotRef {
    AudioMixerPtr mixer;
    std::string name;

    // Null when there is no mixer or it has no such snapshot.
    AudioMixerSnapshot* Get() const { return mixer ? mixer->FindSnapshot(name) : nullptr; }
};

// A group as a scene file names it ({"mixer": "Audio/MainMixer", "group":
// "SFX"}); holding it keeps the mixer.
struct AudioMixerGroupRef {
    AudioMixerPtr mixer;
    AudioMixerGroup* group = nullptr;
};

}  // namespace Engine
