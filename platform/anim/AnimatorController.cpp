/*
 * Turns the JSON of an animator file into a controller that animators share read-only, and keeps
 * what it loaded by path. Load asks the cache first, then the packaged resources, and hands the
 * JSON to FromJson. FromJson resolves names to indices as it reads, so order matters: parameters
 * come before layers, and a layer's states before its transitions. A mistake in one part is logged
 * and that part is skipped or left at its default; the whole file is refused only when it is no
 * object or yields no usable layer. Names are also stored as hashes, so states and parameters can
 * be found either way.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimationSystem.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/AnimationCurveCodec.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace Engine {

namespace {

constexpr const char* LOG = "anim";

// Builds the byte-wise lookup table of the reflected CRC-32, so that hashing a character costs one
// lookup instead of eight rounds of bit work.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Each round shifts the lowest bit out and folds the polynomial in when that bit was set.
        // Entry 128 shifts down to 1 in seven rounds without a fold, and the eighth makes it
        // 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Built on first use, so it is ready whenever the first Load comes. The transparent std::less<>
// lets Load search with a string_view without making a string first.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    return cache;
}

// Reads one file; every mistake is logged with where it is and skipped.
class Reader {
public:
    explicit Reader(std::string_view source) : m_source(source) {}

    void Warn(const std::string& where, std::string_view message) const {
        Platform::Log::Warning(LOG, "{}: {}: {}", m_source, where, message);
    }

    // Returns true only when `out` was written, so a caller can tell a given value from a default.
    // A missing key is silent and a bad one is logged; both leave `out` as it was.
    bool Number(const nlohmann::json& node, const char* key, float& out,
                const std::string& where) const {
        auto it = node.find(key);
        if (it == node.end()) return false;
        // The range is checked on the double, before narrowing: 1e39 is a finite double but does
        // not fit a float.
        if (!it->is_number() || !std::isfinite(it->get<double>()) ||
            std::fabs(it->get<double>()) > std::numeric_limits<float>::max()) {
            Warn(where, fmt::format("\"{}\" must be a number; left at its default", key));
            return false;
        }
        out = it->get<float>();
        return true;
    }

    bool Bool(const nlohmann::json& node, const char* key, bool& out,
              const std::string& where) const {
        auto it = node.find(key);
        if (it == node.end()) return false;
        if (!it->is_boolean()) {
            Warn(where, fmt::format("\"{}\" must be true or false; left at its default", key));
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    // A missing key and a value that is not a string both come back empty and unlogged; callers
    // that need the text check for that and log it themselves.
    std::string Text(const nlohmann::json& node, const char* key) const {
        auto it = node.find(key);
        return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // No "args" at all is fine and leaves the list empty. On failure `out` may already hold the
    // arguments before the bad one, so the caller must drop the whole event, as ReadState does.
    bool Args(const nlohmann::json& node, CallArgs& out, const std::string& where) const {
        auto it = node.find("args");
        if (it == node.end()) return true;
        if (!it->is_array()) {
            Warn(where, "\"args\" must be a list");
            return false;
        }
        for (const auto& a : *it) {
            if (a.is_null()) {
                out.emplace_back(std::monostate{});
            } else if (a.is_boolean()) {
                // The integer test has to come before the general number test, which is true for
                // integers too: 3 is kept as an int64, 3.0 as a double.
                out.emplace_back(a.get<bool>());
            } else if (a.is_number_integer()) {
                out.emplace_back(a.get<std::int64_t>());
            } else if (a.is_number()) {
                out.emplace_back(a.get<double>());
            } else if (a.is_string()) {
                out.emplace_back(a.get<std::string>());
            } else {
                Warn(where, "an event argument must be true/false, a number, a text or null");
                return false;
            }
        }
        return true;
    }

    std::string_view source() const { return m_source; }

private:
    // A view, not a copy: the text must outlive the reader. FromJson's reader is a local, so it
    // ends before the argument it looks at.
    std::string_view m_source;
};

}  // namespace

// CRC-32 over the bytes of the name, so case counts and "run" and "Run" differ. The result is
// reinterpreted as signed, so half of the range is negative: "123456789" gives 0xCBF43926, which
// is -873187034.
std::int32_t AnimatorStringToHash(std::string_view name) {
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : name)
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    return static_cast<std::int32_t>(crc ^ 0xFFFFFFFFu);
}

// Accepts the hash of the bare state name or of "Layer.State". The first match in list order wins,
// and the index returned is the one transitions and the default state use.
int AnimatorController::Layer::FindState(std::int32_t hash) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].nameHash == hash || states[i].fullPathHash == hash)
            return static_cast<int>(i);
    }
    return -1;
}

// Compares the bare name only; a "Layer.State" text is not found here. FromJson relies on this
// both to refuse a second state of the same name and to resolve the targets of transitions.
int AnimatorController::Layer::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The index is what a condition stores, so the order of m_parameters must not change once
// transitions have been read.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::int32_t hash) const {
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Needs the controller's parameters and all of the layer's states in place, since it stores
// indices into both. When it returns false `out` may be half filled, and the callers throw it
// away.
bool ReadTransition(const Reader& r, const AnimatorController& controller,
                    const AnimatorController::Layer& layer, const nlohmann::json& node,
                    const std::string& where, AnimatorController::Transition& out) {
    using C = AnimatorController;
    if (!node.is_object()) {
        r.Warn(where, "a transition must be an object; skipped");
        return false;
    }
    const std::string to = r.Text(node, "to");
    // Only states that were kept can be found, so a transition to a skipped state is skipped as
    // well.
    out.to = layer.FindState(to);
    if (out.to < 0) {
        r.Warn(where, fmt::format("no state '{}' to go to; transition skipped", to));
        return false;
    }
    // Having an exit time means that a usable number was given; an "exitTime" of the wrong kind is
    // logged and then counts as none.
    out.hasExitTime = r.Number(node, "exitTime", out.exitTime, where);
    r.Number(node, "duration", out.duration, where);
    // A negative duration becomes 0, so no later code sees a fade of less than no time. The offset
    // is kept as given.
    out.duration = std::max(0.0f, out.duration);
    r.Number(node, "offset", out.offset, where);
    if (auto it = node.find("conditions"); it != node.end()) {
        if (!it->is_array()) {
            r.Warn(where, "\"conditions\" must be a list; transition skipped");
            return false;
        }
        // One bad condition drops the whole transition. Dropping just the condition would leave a
        // transition that asks for less than the file says, or for nothing at all.
        for (std::size_t i = 0; i < it->size(); ++i) {
            const auto& c = (*it)[i];
            const std::string at = fmt::format("{} conditions[{}]", where, i);
            if (!c.is_object()) {
                r.Warn(at, "a condition must be an object; transition skipped");
                return false;
            }
            C::Condition cond;
            const std::string parameter = r.Text(c, "parameter");
            cond.parameter = controller.FindParameter(parameter);
            if (cond.parameter < 0) {
                r.Warn(at, fmt::format("no parameter '{}'; transition skipped", parameter));
                return false;
            }
            static const std::map<std::string, C::ConditionMode, std::less<>> MODES = {
                {"if", C::ConditionMode::If},           {"ifNot", C::ConditionMode::IfNot},
                {"greater", C::ConditionMode::Greater}, {"less", C::ConditionMode::Less},
                {"equals", C::ConditionMode::Equals},   {"notEqual", C::ConditionMode::NotEqual}};
            const std::string mode = r.Text(c, "mode");
            // A condition without a mode means "if". A mode that is not a string reads as empty
            // and ends up here too, while an unknown word is refused.
            auto m = MODES.find(mode.empty() ? "if" : mode);
            if (m == MODES.end()) {
                r.Warn(at, fmt::format("unknown mode '{}'; transition skipped", mode));
                return false;
            }
            cond.mode = m->second;
            r.Number(c, "threshold", cond.threshold, at);
            out.conditions.push_back(cond);
        }
    }
    // Checked last, when both are known. A transition whose only trigger was a malformed exit time
    // lands here too and is logged twice, once for each reason.
    if (!out.hasExitTime && out.conditions.empty()) {
        // It would be taken on every step, for ever.
        r.Warn(where, "a transition needs an exit time or a condition; skipped");
        return false;
    }
    return true;
}

// A key's sides without a tangent of their own run straight to the
// neighbouring key, so files that give none play as straight lines between keys.
bool ReadKeys(const Reader& r, const nlohmann::json& node, const std::string& where,
              AnimatorController::Curve& out) {
    // False without a message of its own: ReadState logs the skipped curve, after whatever the key
    // reader had to say.
    auto keys = node.find("keys");
    if (keys == node.end() || !keys->is_array() || keys->empty()) return false;
    struct Read {
        Keyframe key;
        bool in = false;
        bool out = false;
    };
    FieldContext ctx{std::string(r.source())};
    ctx.SetWhere(fmt::format("{}: {}", r.source(), where));
    AnimationCurve all;  // checks every key, naming the bad one
    if (!FieldCodec<AnimationCurve>::Read(*keys, all, ctx)) return false;
    // Again key by key, to know which gave their tangents.
    std::vector<Read> read;
    // The finished curve no longer shows whether a tangent was given or defaulted, so each key is
    // wrapped in a list of one and read alone, beside its JSON. The result is not checked again
    // because the whole list has just passed.
    for (const auto& k : *keys) {
        AnimationCurve one;
        FieldCodec<AnimationCurve>::Read(nlohmann::json::array({k}), one, ctx);
        Read entry{one.keys().front()};
        // An array gives both tangents or neither, by having four elements; an object may give
        // each side on its own.
        entry.in = (k.is_array() && k.size() == 4) || (k.is_object() && k.contains("inTangent"));
        entry.out = (k.is_array() && k.size() == 4) || (k.is_object() && k.contains("outTangent"));
        read.push_back(entry);
    }
    // Slopes are taken between neighbours, so the keys must be in time order first. The sort is
    // stable, so keys at the same time stay in file order.
    std::stable_sort(read.begin(), read.end(),
                     [](const Read& a, const Read& b) { return a.key.time < b.key.time; });
    auto slope = [&read](std::size_t a, std::size_t b) {
        const float dt = read[b].key.time - read[a].key.time;
        // Two keys at the same time have no slope between them; 0 avoids the division by zero.
        return dt > 0.0f ? (read[b].key.value - read[a].key.value) / dt : 0.0f;
    };
    std::vector<Keyframe> result;
    for (std::size_t i = 0; i < read.size(); ++i) {
        Keyframe k = read[i].key;
        // The first key has nothing before it and borrows the slope ahead, the last borrows the
        // one behind, and a lone key gets 0. With keys (0, 0), (1, 10), (3, 10) and no tangents
        // the slopes are 10 and 0: the first key gets 10 on both sides, the middle one 10 in and 0
        // out, the last 0 on both.
        const float before = i > 0 ? slope(i - 1, i) : (i + 1 < read.size() ? slope(i, i + 1) : 0);
        const float after = i + 1 < read.size() ? slope(i, i + 1) : before;
        if (!read[i].in) k.inTangent = before;
        if (!read[i].out) k.outTangent = after;
        result.push_back(k);
    }
    out.curve = AnimationCurve(std::move(result));
    return true;
}

// Fills everything of the state but its name, hashes and transitions, which FromJson sets. Bad
// curves and events are left out one by one, so the state itself is always kept.
void ReadState(const Reader& r, const nlohmann::json& node, const std::string& where,
               AnimatorController::State& state) {
    float length = 0.0f;
    // A state has a clip exactly when it gives a usable length. A length of 0 still counts, and a
    // negative one is raised to 0: -2 gives a clip of length 0, while no "length" gives no clip.
    if (r.Number(node, "length", length, where)) {
        state.hasClip = true;
        state.length = std::max(0.0f, length);
    }
    r.Bool(node, "loop", state.loop, where);
    r.Number(node, "speed", state.speed, where);
    if (auto it = node.find("curves"); it != node.end()) {
        if (!it->is_array()) {
            r.Warn(where, "\"curves\" must be a list");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                const auto& c = (*it)[i];
                const std::string at = fmt::format("{} curves[{}]", where, i);
                AnimatorController::Curve curve;
                // Text looks keys up in an object, so any other node is given empty fields and
                // falls out at the check below. Past that check `c` is known to be an object.
                curve.path = c.is_object() ? r.Text(c, "path") : "";
                curve.type = c.is_object() ? r.Text(c, "type") : "";
                curve.property = c.is_object() ? r.Text(c, "property") : "";
                if (curve.type.empty() || curve.property.empty()) {
                    r.Warn(at, "a curve needs a \"type\" and a \"property\"; skipped");
                    continue;
                }
                if (!ReadKeys(r, c, at, curve)) {
                    r.Warn(at, "\"keys\" must be a list of keys; curve skipped");
                    continue;
                }
                if (auto names = c.find("sprites"); names != c.end()) {
                    bool good = names->is_array();
                    // Stops at the first entry that is not a string. The names gathered so far go
                    // with the local curve when it is skipped.
                    for (std::size_t n = 0; good && n < names->size(); ++n) {
                        good = (*names)[n].is_string();
                        if (good) curve.names.push_back((*names)[n].get<std::string>());
                    }
                    if (!good) {
                        r.Warn(at, "\"sprites\" must be a list of sprite paths; curve skipped");
                        continue;
                    }
                }
                state.curves.push_back(std::move(curve));
            }
        }
    }
    if (auto it = node.find("events"); it != node.end()) {
        if (!it->is_array()) {
            r.Warn(where, "\"events\" must be a list");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                const auto& e = (*it)[i];
                const std::string at = fmt::format("{} events[{}]", where, i);
                if (!e.is_object()) {
                    r.Warn(at, "an event must be an object; skipped");
                    continue;
                }
                AnimatorController::Event event;
                if (!r.Number(e, "time", event.time, at)) {
                    r.Warn(at, "an event needs a \"time\"; skipped");
                    continue;
                }
                event.path = r.Text(e, "path");
                event.component = r.Text(e, "component");
                // With a component the event names one of its methods, without one a message; both
                // are stored in `method`, and `component` tells them apart.
                event.method = r.Text(e, event.component.empty() ? "message" : "method");
                if (event.method.empty()) {
                    r.Warn(at,
                           "an event needs a \"message\" (or a \"component\" and a "
                           "\"method\"); skipped");
                    continue;
                }
                // Silent here because Args has already logged the reason.
                if (!r.Args(e, event.args, at)) continue;
                state.events.push_back(std::move(event));
            }
            // Puts the events in time order whatever the file's order; those at the same time keep
            // the order they were written in.
            std::stable_sort(state.events.begin(), state.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
    }
}

}  // namespace

// Returns null, with an error logged, when the file as a whole is unusable. Otherwise the
// controller has at least one layer and each layer at least one state, so callers may rely on
// state 0 existing.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& json,
                                                                       std::string_view source) {
    Reader r(source);
    if (!json.is_object()) {
        Platform::Log::Error(LOG, "{}: an animator file must be one object", source);
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    // Copied, because `source` is only a view of the caller's text.
    controller->m_source = std::string(source);
    if (auto it = json.find("parameters"); it != json.end()) {
        if (!it->is_array()) {
            // Not fatal: the controller goes on without parameters, and transitions with
            // conditions on them are then skipped in turn.
            r.Warn("parameters", "must be a list");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                const auto& p = (*it)[i];
                const std::string at = fmt::format("parameters[{}]", i);
                Parameter parameter;
                parameter.name = p.is_object() ? r.Text(p, "name") : "";
                if (parameter.name.empty()) {
                    r.Warn(at, "a parameter needs a \"name\"; skipped");
                    continue;
                }
                if (controller->FindParameter(parameter.name) >= 0) {
                    r.Warn(at, fmt::format("'{}' given twice; the first kept", parameter.name));
                    continue;
                }
                static const std::map<std::string, ParameterType, std::less<>> TYPES = {
                    {"float", ParameterType::Float},
                    {"int", ParameterType::Int},
                    {"bool", ParameterType::Bool},
                    {"trigger", ParameterType::Trigger}};
                const std::string type = r.Text(p, "type");
                auto t = TYPES.find(type);
                // Unlike a condition's mode, the type has no default; a parameter without one is
                // skipped.
                if (t == TYPES.end()) {
                    r.Warn(at, fmt::format("unknown type '{}'; skipped", type));
                    continue;
                }
                parameter.type = t->second;
                parameter.hash = AnimatorStringToHash(parameter.name);
                // Values of every type are held as floats, so true becomes 1 and false 0. An int's
                // default loses its fraction towards zero: 2.7 gives 2 and -2.7 gives -2. A bad
                // default is logged but the parameter is still kept.
                if (auto d = p.find("default"); d != p.end()) {
                    if (d->is_boolean()) {
                        parameter.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                    } else if (d->is_number() && std::isfinite(d->get<double>())) {
                        parameter.defaultValue = d->get<float>();
                        if (parameter.type == ParameterType::Int)
                            parameter.defaultValue = std::trunc(parameter.defaultValue);
                    } else {
                        r.Warn(at, "\"default\" must be a number or true/false");
                    }
                }
                controller->m_parameters.push_back(std::move(parameter));
            }
        }
    }
    auto layers = json.find("layers");
    if (layers == json.end() || !layers->is_array() || layers->empty()) {
        Platform::Log::Error(LOG, "{}: an animator file needs a list of \"layers\"", source);
        return nullptr;
    }
    for (std::size_t li = 0; li < layers->size(); ++li) {
        const auto& node = (*layers)[li];
        const std::string at = fmt::format("layers[{}]", li);
        if (!node.is_object()) {
            r.Warn(at, "a layer must be an object; skipped");
            continue;
        }
        Layer layer;
        layer.name = r.Text(node, "name");
        // Numbered by the layers kept so far, not by place in the file: if layers[0] was skipped,
        // an unnamed layers[1] becomes "Base Layer" and the next unnamed one "Layer 1". The name
        // must be settled here, as the full path hashes below are made from it.
        if (layer.name.empty())
            layer.name = controller->m_layers.empty()
                             ? std::string("Base Layer")
                             : fmt::format("Layer {}", controller->m_layers.size());
        auto states = node.find("states");
        if (states == node.end() || !states->is_array()) {
            r.Warn(at, "a layer needs a list of \"states\"; skipped");
            continue;
        }
        // Names first, so transitions may go to states later in the list.
        for (std::size_t si = 0; si < states->size(); ++si) {
            const auto& s = (*states)[si];
            State state;
            state.name = s.is_object() ? r.Text(s, "name") : "";
            // The name must be unique within its layer, since transitions and the default state
            // find their state by it; other layers may use it again.
            if (state.name.empty() || layer.FindState(state.name) >= 0) {
                r.Warn(fmt::format("{} states[{}]", at, si),
                       state.name.empty() ? "a state needs a \"name\"; skipped"
                                          : "a state of that name is there already; skipped");
                continue;
            }
            state.nameHash = AnimatorStringToHash(state.name);
            // For a state "Run" in "Base Layer" this hashes "Base Layer.Run", which tells it from
            // a "Run" in another layer.
            state.fullPathHash = AnimatorStringToHash(layer.name + "." + state.name);
            ReadState(r, s, fmt::format("{} {}", at, state.name), state);
            layer.states.push_back(std::move(state));
        }
        if (layer.states.empty()) {
            r.Warn(at, "a layer without states; skipped");
            continue;
        }
        for (std::size_t si = 0; si < states->size(); ++si) {
            const auto& s = (*states)[si];
            // Found by name, because skipped entries shift the indices: if states[1] was dropped,
            // states[2] is kept at index 1.
            const int index = s.is_object() ? layer.FindState(r.Text(s, "name")) : -1;
            if (index < 0) continue;
            auto list = s.find("transitions");
            if (list == s.end()) continue;
            const std::string where = fmt::format("{} {}", at, layer.states[index].name);
            if (!list->is_array()) {
                r.Warn(where, "\"transitions\" must be a list");
                continue;
            }
            for (std::size_t ti = 0; ti < list->size(); ++ti) {
                Transition t;
                if (ReadTransition(r, *controller, layer, (*list)[ti],
                                   fmt::format("{} transitions[{}]", where, ti), t))
                    layer.states[index].transitions.push_back(std::move(t));
            }
        }
        // Read after the states for the same reason as their own transitions, but kept on the
        // layer as they belong to no single state.
        if (auto list = node.find("anyStateTransitions"); list != node.end()) {
            if (!list->is_array()) {
                r.Warn(at, "\"anyStateTransitions\" must be a list");
            } else {
                for (std::size_t ti = 0; ti < list->size(); ++ti) {
                    Transition t;
                    if (ReadTransition(r, *controller, layer, (*list)[ti],
                                       fmt::format("{} anyStateTransitions[{}]", at, ti), t))
                        layer.anyStateTransitions.push_back(std::move(t));
                }
            }
        }
        const std::string defaultState = r.Text(node, "defaultState");
        if (!defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0) {
                r.Warn(at, fmt::format("no default state '{}'; the first state is the default",
                                       defaultState));
                // State 0 is there, because a layer without states was skipped above.
                layer.defaultState = 0;
            }
        }
        // Skipped layers leave no gap: a layer's index is its place among those kept, which may be
        // lower than in the file.
        controller->m_layers.push_back(std::move(layer));
    }
    if (controller->m_layers.empty()) {
        Platform::Log::Error(LOG, "{}: no usable layer", source);
        return nullptr;
    }
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    AnimationSystem::Instance();  // its reset forgets the files read
    auto& cache = Cache();
    // Animators that name the same path share one controller. The key is the path as written, so
    // another spelling would be loaded as an entry of its own.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const auto file = Platform::Resources::Resolve(path);
    // Checked before loading so that a file that is not there gets its own message.
    if (!file) {
        Platform::Log::Error(LOG, "animator file '{}' is not packaged", path);
        return nullptr;
    }
    auto json = Platform::Resources::LoadJson(path);
    if (!json) return nullptr;  // the loader said why
    auto controller = FromJson(*json, path);
    // Only successes are kept; a path that failed is read, and its errors logged, again on the
    // next call.
    if (controller) cache.emplace(std::string(path), controller);
    return controller;
}

// Drops only the cache's own references. An animator that holds a controller keeps it alive, and
// with it the curves and events it points into; a later Load of that path reads the file anew into
// another object.
void AnimatorController::ClearCache() {
    Cache().clear();
}

}  // namespace Engine
