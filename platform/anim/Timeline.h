#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Engine {

// An animation an animator plays, by the name of its state. Scene files give
// one as the state's name ("Cop-Shoot") or as {"name": "Cop-Shoot",
// "length": 0.8}; an empty name is no clip.
struct AnimationClip {
    std::string name;
    float length = 0.0f;  // seconds of one pass; 0 when not given

    bool empty() const { return name.empty(); }
};

// What a timeline player plays (TimelinePlayer.h). Read once from a timeline
// file under resources/ and shared by every player that names it; never
// changed after it is read.
//
// File format ("Timelines/Level1Police/Stage1_Idle.json"):
//
//   {
//     "duration": 4.0,                 seconds; default: the end of the last clip,
//                                      interval, key or signal
//     "endMode": "hold",               "hold" (keep the last frame) or "reset"
//     "tracks": [
//       {"type": "activation", "name": "Panel", "target": "UI/FailPanel",
//        "intervals": [[1.0, 2.5]]},   active in [start, end), inactive outside
//       {"type": "animation", "target": "Characters/Suspect",
//        "clips": [{"state": "Character_Walk", "start": 0, "duration": 2,
//                   "length": 1.2}]},  the animator's state while the clip runs;
//                                      its normalised time is the clip's local
//                                      time / length (length: the state's own
//                                      when left out)
//       {"type": "transform", "target": "Camera",
//        "keys": [{"time": 0, "position": [0, 1.6, 0], "rotation": [0, 0, 0]},
//                 {"time": 2, "position": [0, 1.6, 3], "rotation": [0, 15, 0]}]},
//                                      local position, Euler degrees; straight
//                                      lines between keys, held outside them
//       {"type": "signal", "signals": [
//          {"time": 3.9, "target": "UI/FailPanel", "component": "WastedStoryPanel",
//           "method": "Show", "args": []}]}
//     ]
//   }
//
// Targets are object paths from the player's scene root ("" or left out:
// the player's own object). A signal without "component" is a message to
// every component of its object that has the method.
class TimelineAsset {
public:
    enum class EndMode { Hold, Reset };
    enum class TrackType { Activation, Animation, Transform, Signal };

    struct Interval {
        double start = 0.0;
        double end = 0.0;
    };
    struct Clip {
        double start = 0.0;
        double duration = 0.0;
        AnimationClip animationClip;  // its state name, and its pass length
        double end() const { return start + duration; }
    };
    struct TransformKey {
        double time = 0.0;
        Vector3 position;
        Vector3 eulerAngles;
    };
    struct Signal {
        double time = 0.0;
        std::string target;
        std::string component;  // empty: a message to the object
        std::string method;
        nlohmann::json args = nlohmann::json::array();
    };
    struct Track {
        TrackType type = TrackType::Activation;
        std::string name;
        std::string target;
        std::vector<Interval> intervals;  // activation
        std::vector<Clip> clips;          // animation, in start order
        std::vector<TransformKey> keys;   // transform, in time order
        std::vector<Signal> signals;      // signal, in time order
    };

    double duration = 0.0;
    EndMode endMode = EndMode::Hold;
    std::vector<Track> tracks;

    // Reads a file under resources/ (cached by path until an engine reset);
    // null, with one log line, when it is missing or malformed.
    static std::shared_ptr<const TimelineAsset> Load(const std::string& path);
    // Reads a document; null, with one log line naming `what`, when malformed.
    static std::shared_ptr<const TimelineAsset> Parse(const nlohmann::json& doc,
                                                      const std::string& what);
    // Forgets the files read (an engine reset does).
    static void ClearCache();
};

// Scene files: a clip's name, or {"name", "length"}.
template <>
struct FieldCodec<AnimationClip> {
    static bool Read(const nlohmann::json& in, AnimationClip& out, FieldContext& ctx);
};

}  // namespace Engine
