#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Methods.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

// The hash an animator knows its states and parameters by: CRC-32 (IEEE) of
// the name's bytes, as a signed 32-bit number. A state's short-name hash is
// the hash of its name; its full-path hash that of "Layer.State".
std::int32_t AnimatorStringToHash(std::string_view name);

// What an animator plays: parameters, and layers of named states with their
// lengths, transitions, property curves and events. Read once from an
// animator file under resources/ and shared by every animator that names it;
// never changed after it is read.
//
// File format ("Animators/PopUp.json", any path; see AnimatorController::Load):
//
//   {
//     "parameters": [                       optional
//       {"name": "Open", "type": "trigger"},             "bool", "int", "float", "trigger"
//       {"name": "Speed", "type": "float", "default": 1}
//     ],
//     "layers": [                           at least one
//       {"name": "Base Layer",              default "Base Layer" for the first, "Layer N" after
//        "defaultState": "Intro",           entered when the animator is switched on;
//                                           default: the first state
//        "states": [
//          {"name": "Intro",
//           "length": 0.33,                 seconds of one pass of its clip; without
//                                           it the state has no clip and runs as if
//                                           it were 1 s long
//           "loop": false,                  a looping state starts over after each pass
//           "speed": 1,                     times the animator's speed
//           "curves": [                     property values along the pass (held
//                                           before the first key and after the last)
//             {"path": "Panel",             from the animator's object ("" or left
//                                           out: the object itself)
//              "type": "Transform",         "Transform", "GameObject" or a registered
//                                           component type ("UI.CanvasGroup")
//              "property": "localScale.x",  see AnimatedProperties
//              "keys": [[0, 0.8], [0.33, 1, 0, 0]]}   [seconds, value] or [seconds,
//                                           value, inTangent, outTangent] (or an
//                                           object of those names, as
//                                           AnimationCurveCodec.h reads); a tangent
//                                           left out makes its side of the key a
//                                           straight line to the next key
//             {"path": "Icon", "type": "UI.Image", "property": "sprite",
//              "sprites": ["Sprites/ui#coin", "Sprites/ui#gem"],   a keyed property's
//              "keys": [[0, 0], [0.5, 1]]}  names: the value's whole part picks one
//           ],
//           "events": [                     fired when the pass reaches the time
//             {"time": 0.33,                seconds into the pass
//              "message": "OnIntroDone",    a message to every component of the
//                                           animator's object that has the method
//              "args": ["intro"]},          optional, as persistent calls take them
//             {"time": 0.1, "path": "Panel", "component": "ZBCore.UI.UIAnimator",
//              "method": "StopAnimator"}    a call of one component's method, on the
//                                           object at "path" (optional)
//           ],
//           "transitions": [                tried in order; the first that holds is taken
//             {"to": "Idle",
//              "exitTime": 1.0,             optional: not before this normalised time
//              "duration": 0.1,             seconds of cross-fade (default 0: a cut)
//              "offset": 0,                 normalised start in "to" (default 0)
//              "conditions": [              all must hold (optional with an exit time)
//                {"parameter": "Open", "mode": "if"}   "if", "ifNot" (bools and
//                                           triggers), "greater", "less", "equals",
//                                           "notEqual" (numbers, with "threshold")
//              ]}
//           ]}
//        ],
//        "anyStateTransitions": [...]}     tried before the current state's, never
//                                           into the state already playing
//     ]
//   }
//
// A normalised time counts passes of a state: 0.5 is half way through the
// first, 1.0 its end, 2.5 half way through the third (looping states) or
// still the end (others hold their last pose while the count goes on).
// A trigger stays set until a transition that tests it is taken.
class AnimatorController {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

    struct Parameter {
        std::string name;
        std::int32_t hash = 0;
        ParameterType type = ParameterType::Float;
        float defaultValue = 0.0f;  // bools and triggers: 0 or 1
    };

    struct Condition {
        int parameter = -1;  // index into parameters
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };

    struct Transition {
        int to = -1;  // state index in its layer
        bool hasExitTime = false;
        float exitTime = 1.0f;
        float duration = 0.0f;  // seconds
        float offset = 0.0f;    // normalised
        std::vector<Condition> conditions;
    };

    struct Curve {
        std::string path;
        std::string type;                // "Transform", "GameObject" or a registered component type
        std::string property;            // "localScale.x"
        AnimationCurve curve;            // seconds into the pass -> value
        std::vector<std::string> names;  // a keyed property's list ("sprites"), else empty

        float Evaluate(float seconds) const { return curve.Evaluate(seconds); }
    };

    struct Event {
        float time = 0.0f;  // seconds into the pass
        // A message (no component) or a call on one component.
        std::string path;
        std::string component;
        std::string method;
        CallArgs args;
    };

    struct State {
        std::string name;
        std::int32_t nameHash = 0;      // short-name hash
        std::int32_t fullPathHash = 0;  // "Layer.State"
        bool hasClip = false;
        float length = 1.0f;  // seconds of one pass (1 without a clip)
        bool loop = false;
        float speed = 1.0f;
        std::vector<Curve> curves;
        std::vector<Event> events;  // by time
        std::vector<Transition> transitions;
    };

    struct Layer {
        std::string name;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;

        // The state with that short-name or full-path hash, or -1.
        int FindState(std::int32_t hash) const;
        int FindState(std::string_view name) const;
    };

    // The controller in the animator file at that path (extension and letter
    // case as for templates), read once and then shared until an engine
    // reset; null (logged) when the file is missing or not a controller.
    // Mistakes inside a good file (an unknown state, a bad value) are logged
    // with the file and skipped.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    // From JSON already read; `source` names it in log lines.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& json,
                                                              std::string_view source);
    // Forgets the controllers read so far.
    static void ClearCache();

    const std::string& source() const { return m_source; }
    const std::vector<Parameter>& parameters() const { return m_parameters; }
    const std::vector<Layer>& layers() const { return m_layers; }
    int FindParameter(std::string_view name) const;
    int FindParameter(std::int32_t hash) const;

private:
    std::string m_source;
    std::vector<Parameter> m_parameters;
    std::vector<Layer> m_layers;
};

}  // namespace Engine
