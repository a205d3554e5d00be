/*
 * Plays a controller's states on an object and its children: each layer runs a current state and,
 * during a fade, a next one. Play and CrossFade only leave a request in the layer; the next step
 * picks it up, moves the clocks, tries the transitions, writes the curves and last fires the
 * events passed. The layer runs and the bound curves use the controller's own indexes, so Restart
 * must follow every change of controller. A layer held by a timeline is skipped by the step and
 * moved by HoldState. When a step can change nothing more, the animator rests until Wake.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Methods.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace Engine {

namespace {

constexpr const char* LOG = "anim";
// An event fires at most this often in one step (a very short looping state).
constexpr int MAX_PASSES_PER_STEP = 64;
constexpr std::string_view EULER = "localEulerAngles.";

// Exact, with no tolerance: the memo in EulerAnglesOf counts only while the rotation is the very
// one that was written. A negated quaternion turns the same way but does not match.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Compared by bits, so a NaN matches itself and 0 differs from -0.
bool SameAngles(const Vector3& a, const Vector3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// A state without a clip counts as one second long, so its normalized time equals its seconds.
float SecondsOfPass(const AnimatorController::State& s) {
    return s.hasClip ? s.length : 1.0f;
}

}  // namespace

// ---- life cycle

void Animator::OnCreate() {
    // A controller given before creation wins over the path, which is then not read.
    if (!m_controllerPath.empty() && !m_controller) SetControllerPath(m_controllerPath);
}

// Switching on starts over: the layers go back to their default states and the parameters to their
// defaults, including values set while it was off. Only the waiting requests are carried across
// Restart.
void Animator::OnEnable() {
    AnimationSystem::Instance().Add(*this);
    // A play asked for before the switch-on (by a component enabled first) still goes.
    std::vector<Pending> pending;
    for (const LayerRun& run : m_layers)
        pending.push_back(run.pending);
    Restart();
    for (std::size_t i = 0; i < pending.size() && i < m_layers.size(); ++i)
        m_layers[i].pending = pending[i];
}

void Animator::OnDisable() {
    AnimationSystem::Instance().Remove(*this);
}

// Null is allowed and leaves no layers and no bindings; the path then keeps its last value.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    if (m_controller) m_controllerPath = m_controller->source();
    Restart();
}

// A failed load does not leave the old controller playing: it is dropped, the layers are emptied
// and false comes back, while the path stays as asked.
bool Animator::SetControllerPath(std::string path) {
    m_controllerPath = std::move(path);
    auto controller = AnimatorController::Load(m_controllerPath);
    if (!controller) {
        Platform::Log::Warning(LOG, "animator on '{}' has no controller: '{}' could not be read",
                               name(), m_controllerPath);
        m_controller.reset();
        Restart();
        return false;
    }
    m_controller = std::move(controller);
    Restart();
    return true;
}

// The bound curves hold bare pointers into the controller, so nothing may be evaluated between
// replacing m_controller and this call. The layers are rebuilt before Bind, which looks through
// them for fades under way.
void Animator::Restart() {
    Wake();
    m_layers.clear();
    m_parameters.clear();
    m_wroteLocalPosition = false;
    if (!m_controller) {
        m_bound.clear();
        return;
    }
    for (const auto& layer : m_controller->layers()) {
        LayerRun run;
        run.current = layer.defaultState;
        m_layers.push_back(run);
    }
    for (const auto& p : m_controller->parameters())
        m_parameters.push_back(p.defaultValue);
    Bind();
}

// Finds the objects and properties again but leaves states, clocks and parameters alone. Paths are
// resolved at binding, so an object that turns up under a path later is driven only after this.
void Animator::Rebind() {
    Wake();
    Bind();
}

// Fills m_bound[layer][state] with the curves that found their object and property; the others are
// logged and left out. Each state gets its list even when it is empty, so a valid state index is a
// valid index here too.
void Animator::Bind() {
    m_bound.clear();
    if (!m_controller || !IsAlive()) return;
    const auto& layers = m_controller->layers();
    m_bound.resize(layers.size());
    for (std::size_t li = 0; li < layers.size(); ++li) {
        const auto& states = layers[li].states;
        m_bound[li].resize(states.size());
        for (std::size_t si = 0; si < states.size(); ++si) {
            auto& bound = m_bound[li][si];
            for (const auto& curve : states[si].curves) {
                Transform* at = curve.path.empty() ? &transform() : transform().Find(curve.path);
                if (!at) {
                    Platform::Log::Warning(LOG, "{}: state '{}': no object '{}' under '{}'",
                                           m_controller->source(), states[si].name, curve.path,
                                           name());
                    continue;
                }
                AnimatedProperties::Binding binding = AnimatedProperties::Bind(
                    at->gameObject(), curve.type, curve.property, curve.names);
                if (!binding) {
                    Platform::Log::Warning(LOG, "{}: state '{}': '{}' has no {} {}",
                                           m_controller->source(), states[si].name,
                                           at->gameObject().name(), curve.type, curve.property);
                    continue;
                }
                BoundCurve b;
                b.curve = &curve;
                b.binding = std::move(binding);
                // Names the property the same way in each state, which is how a fade finds the
                // curve to blend with.
                b.key = curve.path + "|" + curve.type + "|" + curve.property;
                b.ownLocalPosition = curve.path.empty() && curve.type == "Transform" &&
                                     curve.property.starts_with("localPosition.");
                if (curve.type == "Transform" && curve.property.starts_with(EULER)) {
                    // The last letter gives the axis: localEulerAngles.z makes 'z' - 'x' = 2. An
                    // axis of 0 or more sends the value through the gathering in Put, not through
                    // the binding's setter.
                    b.eulerAxis = curve.property.back() - 'x';
                    b.target = Ref<GameObject>(&at->gameObject());
                }
                bound.push_back(std::move(b));
            }
            // A state that moves an object moves all of it: the axes it has no
            // curve for hold where the object stood when bound, so that a
            // correction added on top (a relative move) never builds up.
            static const char* const AXES[] = {"localPosition.x", "localPosition.y",
                                               "localPosition.z"};
            // Gathered before a held axis is added, since held ones have no curve to read a path
            // from.
            std::vector<std::string> paths;
            for (const auto& b : bound) {
                if (b.curve->type == "Transform" &&
                    b.curve->property.starts_with("localPosition.") &&
                    std::find(paths.begin(), paths.end(), b.curve->path) == paths.end())
                    paths.push_back(b.curve->path);
            }
            for (const auto& path : paths) {
                Transform* at = path.empty() ? &transform() : transform().Find(path);
                if (!at) continue;
                for (int axis = 0; axis < 3; ++axis) {
                    // Built like the key of a real curve, so a held axis blends with a curve of
                    // the other state. A state with only localPosition.y on an object gets x and z
                    // held here, and a fade to a state that moves x starts from the held x.
                    const std::string key = path + "|Transform|" + AXES[axis];
                    const bool has =
                        std::any_of(bound.begin(), bound.end(),
                                    [&key](const BoundCurve& b) { return b.key == key; });
                    if (has) continue;
                    // curve stays unset, which makes WriteCurves take held in its place.
                    BoundCurve b;
                    const Vector3 p = at->localPosition();
                    b.held = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                    b.binding =
                        AnimatedProperties::Bind(at->gameObject(), "Transform", AXES[axis], {});
                    b.key = key;
                    b.ownLocalPosition = path.empty();
                    bound.push_back(std::move(b));
                }
            }
        }
    }
    // A fade under way goes on from where its properties stand now.
    for (std::size_t li = 0; li < m_layers.size(); ++li) {
        if (m_layers[li].next >= 0) BeginFade(static_cast<int>(li), m_layers[li]);
    }
}

// ---- lookups

const AnimatorController::State* Animator::StateAt(int layer, int state) const {
    // Both indexes are checked, so callers may pass the -1 that stands for no state and get null.
    if (!m_controller || layer < 0 || layer >= static_cast<int>(m_controller->layers().size()))
        return nullptr;
    const auto& states = m_controller->layers()[static_cast<std::size_t>(layer)].states;
    if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
    return &states[static_cast<std::size_t>(state)];
}

int Animator::layerCount() const {
    return m_controller ? static_cast<int>(m_controller->layers().size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return m_controller->layers()[static_cast<std::size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i) {
        if (m_controller->layers()[static_cast<std::size_t>(i)].name == layerName) return i;
    }
    return -1;
}

bool Animator::HasState(int layer, std::int32_t stateHash) const {
    if (layer < 0 || layer >= layerCount()) return false;
    return m_controller->layers()[static_cast<std::size_t>(layer)].FindState(stateHash) >= 0;
}

// A negative layer means the first one that has the state. A layer given by number is not swapped
// for another: without the state there, the answer is -1.
int Animator::ResolveLayer(int layer, std::int32_t stateHash) const {
    if (layer >= 0) return HasState(layer, stateHash) ? layer : -1;
    for (int i = 0; i < layerCount(); ++i) {
        if (HasState(i, stateHash)) return i;
    }
    return -1;
}

// Not wrapped and not cut off at 1: 3 s into a 2 s clip gives 1.5, the whole part counting the
// passes done. Exit times depend on this.
float Animator::Normalized(int layer, int state, double time) const {
    const auto* s = StateAt(layer, state);
    if (!s) return 0.0f;
    if (s->hasClip && s->length <= 0.0f) return 1.0f;  // a clip of no length is always at its end
    return static_cast<float>(time / SecondsOfPass(*s));
}

Animator::StateInfo Animator::InfoOf(int layer, int state, double time) const {
    StateInfo info;
    const auto* s = StateAt(layer, state);
    if (!s) return info;
    // The length is that of one pass, so 1 without a clip, and the speed is the state's own,
    // without the animator's m_speed.
    info.shortNameHash = s->nameHash;
    info.fullPathHash = s->fullPathHash;
    info.normalizedTime = Normalized(layer, state, time);
    info.length = SecondsOfPass(*s);
    info.speed = s->speed;
    info.loop = s->loop;
    return info;
}

Animator::StateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    const LayerRun& run = m_layers[static_cast<std::size_t>(layer)];
    return InfoOf(layer, run.current, run.time);
}

// Outside a fade next is -1, and the result is a default StateInfo.
Animator::StateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    const LayerRun& run = m_layers[static_cast<std::size_t>(layer)];
    return InfoOf(layer, run.next, run.nextTime);
}

std::vector<Animator::ClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return {};
    const LayerRun& run = m_layers[static_cast<std::size_t>(layer)];
    const auto* s = StateAt(layer, run.current);
    if (!s || !s->hasClip) return {};
    // During a fade the weight falls from 1 to 0: 0.1 s into a fade of 0.4 s it is 0.75. The clip
    // being faded in is not listed.
    float weight = 1.0f;
    if (run.next >= 0 && run.fadeDuration > 0.0f)
        weight = 1.0f - std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f);
    return {ClipInfo{s->length, weight}};
}

// A cross-fade just asked for does not count yet: next is set when the following step takes up the
// request.
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) &&
           m_layers[static_cast<std::size_t>(layer)].next >= 0;
}

// ---- playing

void Animator::Request(int layer, std::int32_t stateHash, float normalizedTime, float fadePasses,
                       bool fade) {
    // Nothing moves here. The request waits in the layer for the next step, and a second one
    // before that step replaces the first.
    const int index = ResolveLayer(layer, stateHash);
    if (index < 0) {
        Platform::Log::Warning(
            LOG, "animator on '{}': no state {} in {}", name(), stateHash,
            layer < 0 ? std::string("any layer") : fmt::format("layer {}", layer));
        return;
    }
    // Restart makes one run for each controller layer, so an index found in the controller fits
    // m_layers.
    LayerRun& run = m_layers[static_cast<std::size_t>(index)];
    Pending p;
    p.set = true;
    p.state = m_controller->layers()[static_cast<std::size_t>(index)].FindState(stateHash);
    p.normalizedTime = normalizedTime;
    if (fade) {
        const auto* current = StateAt(index, run.current);
        // The duration is given in passes of the state playing now: 0.25 during a 2 s clip is a
        // fade of 0.5 s. A negative one becomes 0, which the step treats as a plain play.
        p.fadeSeconds = std::max(0.0f, fadePasses) * (current ? SecondsOfPass(*current) : 0.0f);
    }
    run.pending = p;
    Wake();
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!m_controller) {
        Platform::Log::Warning(LOG, "animator on '{}' has no controller to play '{}'", name(),
                               stateName);
        return;
    }
    // Looked up here as well as in Request so that the warning can give the name, where Request
    // knows just the hash.
    if (ResolveLayer(layer, StringToHash(stateName)) < 0) {
        Platform::Log::Warning(LOG, "animator on '{}': no state '{}'", name(), stateName);
        return;
    }
    Request(layer, StringToHash(stateName), normalizedTime, 0.0f, false);
}

void Animator::Play(std::int32_t stateHash, int layer, float normalizedTime) {
    if (!m_controller) {
        Platform::Log::Warning(LOG, "animator on '{}' has no controller to play", name());
        return;
    }
    Request(layer, stateHash, normalizedTime, 0.0f, false);
}

void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    // Covers both the absent controller and the unknown state, again to log the name and not the
    // hash.
    if (!m_controller || ResolveLayer(layer, StringToHash(stateName)) < 0) {
        Platform::Log::Warning(LOG, "animator on '{}': no state '{}' to cross-fade to", name(),
                               stateName);
        return;
    }
    Request(layer, StringToHash(stateName), normalizedTimeOffset, normalizedTransitionDuration,
            true);
}

void Animator::CrossFade(std::int32_t stateHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
    if (!m_controller) {
        Platform::Log::Warning(LOG, "animator on '{}' has no controller to cross-fade", name());
        return;
    }
    Request(layer, stateHash, normalizedTimeOffset, normalizedTransitionDuration, true);
}

void Animator::Enter(LayerRun& run, int state, float normalizedTime, bool keepIfSame) {
    // Entering a state ends a fade under way, even when the state asked for is the one already
    // playing.
    run.next = -1;
    run.fadeElapsed = run.fadeDuration = 0.0f;
    run.fadeFrom.clear();
    // With KEEP_TIME, playing the running state again lets its clock go on; any other time
    // restarts it there.
    if (keepIfSame && state == run.current && normalizedTime == KEEP_TIME) return;
    // The index comes from the run's address, so run must be an element of m_layers and not a
    // copy.
    const int layer = static_cast<int>(&run - m_layers.data());
    const auto* s = StateAt(layer, state);
    run.current = state;
    const float start = normalizedTime == KEEP_TIME ? 0.0f : normalizedTime;
    // The start is in passes: 0.5 in a 2 s clip puts the clock at 1 s. One before the beginning
    // becomes 0.
    run.time = s ? std::max(0.0, static_cast<double>(start) * SecondsOfPass(*s)) : 0.0;
}

// ---- held by a timeline

bool Animator::HoldState(std::int32_t stateHash, float normalizedTime, int layer) {
    // Puts a layer at a given time and writes the curves at once, without waiting for a step. The
    // held layer is then skipped by StepLayer until ReleaseHold.
    if (!m_controller) {
        Platform::Log::Warning(LOG, "animator on '{}' has no controller to hold a state", name());
        return false;
    }
    const int index = ResolveLayer(layer, stateHash);
    if (index < 0) {
        Platform::Log::Warning(LOG, "animator on '{}': no state {} to hold", name(), stateHash);
        return false;
    }
    if (!std::isfinite(normalizedTime)) normalizedTime = 0.0f;
    LayerRun& run = m_layers[static_cast<std::size_t>(index)];
    const int state = m_controller->layers()[static_cast<std::size_t>(index)].FindState(stateHash);
    const auto* s = StateAt(index, state);
    // No null check is needed: ResolveLayer has just found this state in this layer.
    const double to = std::max(0.0, static_cast<double>(normalizedTime) * SecondsOfPass(*s));
    std::vector<Fired> fired;
    // Events fire only when a hold moves forward in the same state. With a 2 s clip, going from
    // 0.2 to 0.5 passes those from 0.4 s up to, but not at, 1 s; a first hold, a jump back or a
    // change of state passes none. Collected before Enter, which sets the clock to 0.
    if (run.held && run.current == state && run.next < 0 && to > run.time)
        CollectEvents(index, state, run.time, to, fired);
    // A play still waiting is dropped, or it would take over on release.
    run.pending = Pending{};
    Enter(run, state, 0.0f, false);
    run.time = to;
    run.held = true;
    Wake();
    WriteCurves();
    // Last, because a handler may destroy this animator: no member is touched after it.
    Fire(fired);
    return true;
}

// A negative layer releases them all. State and clock stay where the timeline left them, and the
// next step goes on from there.
void Animator::ReleaseHold(int layer) {
    Wake();
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (layer < 0 || static_cast<int>(i) == layer) m_layers[i].held = false;
    }
}

bool Animator::IsHeld(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_layers.size()) &&
           m_layers[static_cast<std::size_t>(layer)].held;
}

// ---- evaluation

void Animator::Update(float deltaTime) {
    // A step that is not finite is ignored: an infinite one could stay in the layer clocks.
    if (!m_controller || !std::isfinite(deltaTime)) return;
    Step(deltaTime);
}

void Animator::Step(float deltaTime) {
    std::vector<Fired> fired;
    // The layers all move before the single write, and the events wait until after it, so a
    // handler sees this step's values and not a half-written pose.
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        StepLayer(static_cast<int>(i), deltaTime, fired);
    WriteCurves();
    // Before the events: one that plays or sets something here wakes it again.
    const bool wasStill = m_still;
    m_still = Settled();
    // Counts the times it came to rest, not the steps spent there.
    if (m_still && !wasStill) ++m_restCount;
    Fire(fired);
}

// True when another step would change nothing. A layer that is held, fading, has a request waiting
// or has just taken a transition says no; one without a state does not stand in the way.
bool Animator::Settled() const {
    for (std::size_t li = 0; li < m_layers.size(); ++li) {
        const LayerRun& run = m_layers[li];
        if (run.held || run.pending.set || run.next >= 0 || !run.settled) return false;
        const auto* s = StateAt(static_cast<int>(li), run.current);
        if (!s) continue;
        // Only a clip of no length reads the same at every time (Normalized):
        // its exit times, its value and its time then cannot change.
        if (!s->hasClip || s->length > 0.0f || !s->events.empty()) return false;
        if (li < m_bound.size() && static_cast<std::size_t>(run.current) < m_bound[li].size()) {
            // Even a constant curve is written again each frame, over what code set.
            for (const auto& b : m_bound[li][static_cast<std::size_t>(run.current)])
                if (b.binding) return false;
        }
    }
    return true;
}

// A resting animator is not stepped, so a new member that changes a parameter, a request or a hold
// must call this, or the change goes unseen. With m_order 0 it is not in the system, and clearing
// the flag is enough.
void Animator::Wake() {
    if (!m_still) return;
    m_still = false;
    if (m_order != 0) AnimationSystem::Instance().Wake(*this);
}

void Animator::StepLayer(int index, float deltaTime, std::vector<Fired>& fired) {
    LayerRun& run = m_layers[static_cast<std::size_t>(index)];
    run.settled = false;
    if (run.held) return;  // its timeline moves it
    if (run.pending.set) {
        // Copied and cleared first, so that a request is carried out once.
        const Pending p = run.pending;
        run.pending = Pending{};
        // A fade needs a duration, a state to leave and a different one to reach. Otherwise the
        // state is entered at once, so a cross-fade back to the current state during a fade just
        // ends that fade.
        if (p.fadeSeconds > 0.0f && run.current >= 0 && p.state != run.current) {
            const auto* s = StateAt(index, p.state);
            const float start = p.normalizedTime == KEEP_TIME ? 0.0f : p.normalizedTime;
            run.next = p.state;
            run.nextTime = s ? std::max(0.0, static_cast<double>(start) * SecondsOfPass(*s)) : 0.0;
            run.fadeDuration = p.fadeSeconds;
            run.fadeElapsed = 0.0f;
            BeginFade(index, run);
        } else {
            Enter(run, p.state, p.normalizedTime, true);
        }
    }
    const auto* state = StateAt(index, run.current);
    // With no state there is nothing to move, so such a layer may rest.
    if (!state) {
        run.settled = true;
        return;
    }
    const double step = static_cast<double>(deltaTime) * m_speed;
    const double from = run.time;
    // Both speeds apply: a step of 0.02 s with m_speed 2 and a state speed of 0.5 moves the clock
    // by 0.02 s. Playing backwards stops at 0; forwards the clock runs on past the clip's end, and
    // WriteCurves folds or limits it.
    run.time = std::max(0.0, run.time + step * state->speed);
    CollectEvents(index, run.current, from, run.time, fired);
    if (run.next >= 0) {
        const auto* next = StateAt(index, run.next);
        const double nextFrom = run.nextTime;
        run.nextTime = std::max(0.0, run.nextTime + step * (next ? next->speed : 1.0f));
        CollectEvents(index, run.next, nextFrom, run.nextTime, fired);
        // The fade runs on the animator's speed but not on the states' own. The absolute value
        // lets it finish when playing backwards too; at speed 0 it stands still.
        run.fadeElapsed += static_cast<float>(std::fabs(step));
        if (run.fadeElapsed >= run.fadeDuration) {
            // The next state takes its clock along, so it goes on without a jump.
            run.current = run.next;
            run.time = run.nextTime;
            run.next = -1;
            run.fadeElapsed = run.fadeDuration = 0.0f;
            run.fadeFrom.clear();
        }
        // No transition is tried during a fade, nor in the step that ends it; settled stays false,
        // so another step follows.
        return;
    }
    // Tried with the clock already moved. If one is taken, the new state's clock starts moving in
    // the next step.
    run.settled = !TryTransitions(index);
}

// The exit time and all the conditions must hold; with neither, the transition holds at once. The
// time is not wrapped, so an exit time of 0.9 in a looping 2 s clip holds from 1.8 s on, not once
// in each pass. run must be an element of m_layers, as in Enter.
bool Animator::Holds(const AnimatorController::Transition& t, const LayerRun& run) const {
    const int layer = static_cast<int>(&run - m_layers.data());
    if (t.hasExitTime && Normalized(layer, run.current, run.time) < t.exitTime) return false;
    for (const auto& c : t.conditions) {
        // Parameters of all types are kept as floats: 0 is off for bools and triggers, and Equals
        // and NotEqual compare exactly.
        const float v = m_parameters[static_cast<std::size_t>(c.parameter)];
        using M = AnimatorController::ConditionMode;
        bool ok = false;
        switch (c.mode) {
            case M::If:
                ok = v != 0.0f;
                break;
            case M::IfNot:
                ok = v == 0.0f;
                break;
            case M::Greater:
                ok = v > c.threshold;
                break;
            case M::Less:
                ok = v < c.threshold;
                break;
            case M::Equals:
                ok = v == c.threshold;
                break;
            case M::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// The first transition that holds wins, in list order, those from any state before the current
// state's own.
bool Animator::TryTransitions(int index) {
    LayerRun& run = m_layers[static_cast<std::size_t>(index)];
    const auto& layer = m_controller->layers()[static_cast<std::size_t>(index)];
    const AnimatorController::Transition* taken = nullptr;
    for (const auto& t : layer.anyStateTransitions) {
        // Without the first test, an any-state transition whose condition stays true would enter
        // its own state again and again.
        if (t.to != run.current && Holds(t, run)) {
            taken = &t;
            break;
        }
    }
    if (!taken) {
        for (const auto& t : layer.states[static_cast<std::size_t>(run.current)].transitions) {
            if (Holds(t, run)) {
                taken = &t;
                break;
            }
        }
    }
    if (!taken) return false;
    // Only the transition taken uses up its triggers; one that fits none stays set. The layers
    // share the parameters, so a trigger used here is already off for the layers after this one in
    // the same step.
    for (const auto& c : taken->conditions) {
        const auto& p = m_controller->parameters()[static_cast<std::size_t>(c.parameter)];
        if (p.type == AnimatorController::ParameterType::Trigger)
            m_parameters[static_cast<std::size_t>(c.parameter)] = 0.0f;
    }
    const auto* to = StateAt(index, taken->to);
    // The offset is in passes of the target state: 0.25 of a 2 s clip starts at 0.5 s.
    const double start = std::max(0.0, static_cast<double>(taken->offset) * SecondsOfPass(*to));
    if (taken->duration <= 0.0f) {
        run.current = taken->to;
        run.time = start;
    } else {
        run.next = taken->to;
        run.nextTime = start;
        // Taken as seconds, unlike the duration given to CrossFade, which Request converts from
        // passes.
        run.fadeDuration = taken->duration;
        run.fadeElapsed = 0.0f;
        BeginFade(index, run);
    }
    return true;
}

void Animator::CollectEvents(int layer, int state, double from, double to,
                             std::vector<Fired>& fired) const {
    // The span includes from and leaves out to: an event exactly at the end of a step fires in the
    // next one, and not twice. Steps that stand still or go backwards pass no events.
    if (!(to > from)) return;
    const auto* s = StateAt(layer, state);
    if (!s || s->events.empty()) return;
    const double pass = SecondsOfPass(*s);
    for (const auto& e : s->events) {
        if (s->loop && pass > 0.0) {
            // The first pass in which the event is not before from. With a 2 s pass, an event at
            // 0.5 s and a step from 3 to 5, (3 - 0.5) / 2 rounds up to 2, so it fires at 4.5; the
            // next, at 6.5, ends the loop.
            double k = std::max(0.0, std::ceil((from - e.time) / pass));
            for (int n = 0; n < MAX_PASSES_PER_STEP; ++n, k += 1.0) {
                const double at = k * pass + e.time;
                if (at >= to) break;
                // Tested again because rounding in the division can give a pass that lies just
                // before from.
                if (at >= from) fired.push_back({layer, state, &e});
            }
        } else if (e.time >= from && e.time < to) {
            fired.push_back({layer, state, &e});
        }
    }
    // Ordered by layer, then by place in the clip; equal ones keep the order in which they were
    // collected.
    std::stable_sort(fired.begin(), fired.end(), [](const Fired& a, const Fired& b) {
        return a.layer == b.layer ? a.event->time < b.event->time : a.layer < b.layer;
    });
}

// Layers are written in order, so for a property driven by two of them the later layer's value
// stands.
void Animator::WriteCurves() {
    m_wroteLocalPosition = false;
    if (m_bound.empty()) return;
    auto clipTime = [](const AnimatorController::State& s, double time) {
        // Curves are read at a time inside one pass: without a clip it stops at 1, a 2 s loop at 5
        // s reads 1 s, and a clip that does not loop stays at its last value.
        if (!s.hasClip) return static_cast<float>(std::min(time, 1.0));
        if (s.loop && s.length > 0.0f) return static_cast<float>(std::fmod(time, s.length));
        return static_cast<float>(std::min(time, static_cast<double>(s.length)));
    };
    auto value = [](const BoundCurve& b, float t) {
        return b.curve ? b.curve->Evaluate(t) : b.held;
    };
    for (std::size_t li = 0; li < m_layers.size() && li < m_bound.size(); ++li) {
        const LayerRun& run = m_layers[li];
        const int layer = static_cast<int>(li);
        const auto* current = StateAt(layer, run.current);
        if (!current) continue;
        const auto& curves = m_bound[li][static_cast<std::size_t>(run.current)];
        const float t = clipTime(*current, run.time);
        const auto* next = StateAt(layer, run.next);
        if (!next) {
            for (const auto& b : curves) {
                if (!b.binding) continue;
                Put(b, value(b, t));
                m_wroteLocalPosition = m_wroteLocalPosition || b.ownLocalPosition;
            }
            continue;
        }
        // Blending: a property both states drive moves from one to the other;
        // one only the next drives, from where it stood when the fade began.
        const float w = run.fadeDuration > 0.0f
                            ? std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f)
                            : 1.0f;
        const auto& nextCurves = m_bound[li][static_cast<std::size_t>(run.next)];
        const float nt = clipTime(*next, run.nextTime);
        // Shared properties go from one value to the other: from 2 to 6 at w = 0.25 gives 3. One
        // only the current state drives is written in full throughout the fade and left alone
        // afterwards.
        for (const auto& b : curves) {
            if (!b.binding) continue;
            float v = value(b, t);
            for (const auto& n : nextCurves) {
                if (n.key == b.key) {
                    v += (value(n, nt) - v) * w;
                    break;
                }
            }
            Put(b, v);
            m_wroteLocalPosition = m_wroteLocalPosition || b.ownLocalPosition;
        }
        for (std::size_t i = 0; i < nextCurves.size(); ++i) {
            const auto& n = nextCurves[i];
            if (!n.binding) continue;
            const bool shared = std::any_of(curves.begin(), curves.end(),
                                            [&n](const BoundCurve& b) { return b.key == n.key; });
            if (shared) continue;
            float v = value(n, nt);
            // fadeFrom has one entry for each curve of the next state, so i serves both lists.
            // From 10 towards 0 at w = 0.25 gives 7.5; without a start value, the new one is taken
            // at once.
            if (i < run.fadeFrom.size() && run.fadeFrom[i]) {
                const float from = *run.fadeFrom[i];
                v = from + (v - from) * w;
            }
            Put(n, v);
            m_wroteLocalPosition = m_wroteLocalPosition || n.ownLocalPosition;
        }
    }
    // After all the layers, so that a rotation driven from several curves or layers is written
    // once.
    WriteEuler();
}

void Animator::BeginFade(int layer, LayerRun& run) {
    // The start values are read once, here: read again during the fade they would be the blend
    // itself. Call this after current and next are set. If it returns early, the list stays empty
    // and the new values are taken at once.
    run.fadeFrom.clear();
    const auto li = static_cast<std::size_t>(layer);
    if (li >= m_bound.size() || run.current < 0 || run.next < 0) return;
    const auto& states = m_bound[li];
    if (static_cast<std::size_t>(run.current) >= states.size() ||
        static_cast<std::size_t>(run.next) >= states.size())
        return;
    const auto& curves = states[static_cast<std::size_t>(run.current)];
    for (const auto& n : states[static_cast<std::size_t>(run.next)]) {
        const bool shared = std::any_of(curves.begin(), curves.end(),
                                        [&n](const BoundCurve& b) { return b.key == n.key; });
        // Curves without a start value get an empty entry too, to keep the indexes in step with
        // the next state's curves.
        run.fadeFrom.push_back(shared || !n.binding ? std::nullopt : Get(n));
    }
}

void Animator::Put(const BoundCurve& b, float value) {
    // Angles are only gathered here, since the three axes make one rotation; WriteEuler sets them
    // together. A second value for the same axis replaces the first.
    if (b.eulerAxis < 0) {
        b.binding.set(value);
        return;
    }
    GameObject* target = b.target.Get();
    if (!target) return;
    auto it = std::find_if(m_eulerPending.begin(), m_eulerPending.end(),
                           [target](const EulerWrite& w) { return w.object.Get() == target; });
    if (it == m_eulerPending.end()) {
        m_eulerPending.push_back(EulerWrite{Ref<GameObject>(target)});
        it = m_eulerPending.end() - 1;
    }
    it->has[b.eulerAxis] = true;
    it->value[b.eulerAxis] = value;
}

// Reads angles through the memo, so a fade starts from the angles last written and not from those
// worked out of the rotation.
std::optional<float> Animator::Get(const BoundCurve& b) const {
    if (b.eulerAxis >= 0) {
        GameObject* target = b.target.Get();
        if (!target) return std::nullopt;
        const Vector3 e = EulerAnglesOf(target->transform());
        return b.eulerAxis == 0 ? e.x : b.eulerAxis == 1 ? e.y : e.z;
    }
    if (!b.binding.get) return std::nullopt;
    return b.binding.get();
}

// A rotation does not tell 400° from 40°, so the written angles are remembered. They count while
// the rotation is unchanged; once other code has turned the object, its own angles are read.
Vector3 Animator::EulerAnglesOf(const Transform& t) const {
    const GameObject* object = &t.gameObject();
    for (const EulerMemo& m : m_euler) {
        if (m.object.Get() == object && SameRotation(t.localRotation(), m.written)) return m.euler;
    }
    return t.localEulerAngles();
}

void Animator::WriteEuler() {
    if (m_eulerPending.empty()) return;
    for (const EulerWrite& w : m_eulerPending) {
        GameObject* g = w.object.Get();
        if (!g) continue;
        Transform& t = g->transform();
        // Axes no curve drives keep the angles last written, not the ones
        // read back from the rotation (which fold past 90°).
        Vector3 e = EulerAnglesOf(t);
        if (w.has[0]) e.x = w.value[0];
        if (w.has[1]) e.y = w.value[1];
        if (w.has[2]) e.z = w.value[2];
        auto memo = std::find_if(m_euler.begin(), m_euler.end(),
                                 [g](const EulerMemo& m) { return m.object.Get() == g; });
        // The angles last written, on the rotation they made: writing them
        // again would change nothing but the transform's change stamp.
        if (memo != m_euler.end() && SameAngles(memo->euler, e) &&
            SameRotation(t.localRotation(), memo->written))
            continue;
        t.SetLocalEulerAngles(e);
        // The rotation is read back after the write, so the memo compares with what the transform
        // really holds.
        if (memo == m_euler.end()) {
            m_euler.push_back(EulerMemo{Ref<GameObject>(g), t.localRotation(), e});
        } else {
            memo->written = t.localRotation();
            memo->euler = e;
        }
    }
    m_eulerPending.clear();
    // Memos of objects that are gone are dropped, or the list would keep growing.
    std::erase_if(m_euler, [](const EulerMemo& m) { return m.object.Get() == nullptr; });
}

// A handler may destroy this animator or replace its controller. self is tested before and after
// each call and ends the loop in the first case; in the second, the remaining events still fire,
// from the kept controller.
void Animator::Fire(const std::vector<Fired>& fired) {
    if (fired.empty()) return;
    const Ref<Animator> self(this);
    // The controller may be replaced by a handler: keep the events alive.
    const std::shared_ptr<const AnimatorController> keep = m_controller;
    for (const Fired& f : fired) {
        if (!self) return;
        const AnimatorController::Event& e = *f.event;
        // Looked up when the event fires, not in Bind, so it reaches a child added since.
        Transform* at = e.path.empty() ? &transform() : transform().Find(e.path);
        if (!at) {
            Platform::Log::Warning(LOG, "{}: event '{}': no object '{}' under '{}'", keep->source(),
                                   e.method, e.path, name());
        } else if (e.component.empty()) {
            Methods::SendMessage(at->gameObject(), e.method, e.args);
        } else {
            GameObject& g = at->gameObject();
            Component* target = nullptr;
            // The first component registered under that name gets the call; others of the same
            // type do not.
            for (std::size_t i = 0; i < g.componentCount() && !target; ++i) {
                Component* c = g.GetComponentAt(i);
                if (c && ComponentRegistry::IsRegisteredAs(*c, e.component)) target = c;
            }
            if (target) {
                Methods::Call(*target, e.method, e.args);
            } else {
                Platform::Log::Warning(LOG, "{}: event '{}': no {} on '{}'", keep->source(),
                                       e.method, e.component, g.name());
            }
        }
        // Tested once more because onAnimationEvent belongs to the animator the handler may just
        // have destroyed.
        if (!self) return;
        // Taken from the kept controller: the indexes were collected from it and need not fit a
        // new one. Listeners are told even when the event found no target.
        const auto& state = keep->layers()[static_cast<std::size_t>(f.layer)]
                                .states[static_cast<std::size_t>(f.state)];
        onAnimationEvent.Invoke(EventInfo{f.layer, state.name, &e});
    }
}

// ---- parameters

int Animator::ParameterIndex(std::int32_t hash, AnimatorController::ParameterType type,
                             const char* what) const {
    // The type must match exactly, so SetBool does not reach a trigger. A wrong name or type is
    // logged and gives -1, on which the setters change nothing.
    const int index = m_controller ? m_controller->FindParameter(hash) : -1;
    if (index < 0 || index >= static_cast<int>(m_parameters.size())) {
        Platform::Log::Warning(LOG, "animator on '{}': no parameter {} to {}", name(), hash, what);
        return -1;
    }
    if (m_controller->parameters()[static_cast<std::size_t>(index)].type != type) {
        Platform::Log::Warning(LOG, "animator on '{}': parameter {} is of another type ({})",
                               name(), hash, what);
        return -1;
    }
    return index;
}

void Animator::SetFloat(std::int32_t hash, float value) {
    const int i = ParameterIndex(hash, AnimatorController::ParameterType::Float, "set a float");
    if (i >= 0) {
        m_parameters[static_cast<std::size_t>(i)] = value;
        Wake();
    }
}

// Stored as a float, which holds whole numbers exactly up to 16,777,216; beyond that neighbouring
// values can become the same.
void Animator::SetInteger(std::int32_t hash, int value) {
    const int i = ParameterIndex(hash, AnimatorController::ParameterType::Int, "set an int");
    if (i >= 0) {
        m_parameters[static_cast<std::size_t>(i)] = static_cast<float>(value);
        Wake();
    }
}

void Animator::SetBool(std::int32_t hash, bool value) {
    const int i = ParameterIndex(hash, AnimatorController::ParameterType::Bool, "set a bool");
    if (i >= 0) {
        m_parameters[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
        Wake();
    }
}

// Stays set until a transition with this trigger as a condition is taken, ResetTrigger clears it
// or Restart brings back the defaults.
void Animator::SetTrigger(std::int32_t hash) {
    const int i = ParameterIndex(hash, AnimatorController::ParameterType::Trigger, "set a trigger");
    if (i >= 0) {
        m_parameters[static_cast<std::size_t>(i)] = 1.0f;
        Wake();
    }
}

// The name is hashed on each call; code that sets a value every frame can keep the hash and use
// the other overload.
void Animator::SetFloat(std::string_view n, float value) {
    SetFloat(StringToHash(n), value);
}
void Animator::SetInteger(std::string_view n, int value) {
    SetInteger(StringToHash(n), value);
}
void Animator::SetBool(std::string_view n, bool value) {
    SetBool(StringToHash(n), value);
}
void Animator::SetTrigger(std::string_view n) {
    SetTrigger(StringToHash(n));
}

void Animator::ResetTrigger(std::string_view n) {
    const int i =
        ParameterIndex(StringToHash(n), AnimatorController::ParameterType::Trigger, "reset");
    if (i >= 0) {
        m_parameters[static_cast<std::size_t>(i)] = 0.0f;
        // Clearing can matter to a resting animator too: an IfNot condition on the trigger may
        // hold from now on.
        Wake();
    }
}

// An unknown name or another type reads as 0, so only the log tells it from a real 0. The same
// goes for the two getters below.
float Animator::GetFloat(std::string_view n) const {
    const int i =
        ParameterIndex(StringToHash(n), AnimatorController::ParameterType::Float, "read a float");
    return i >= 0 ? m_parameters[static_cast<std::size_t>(i)] : 0.0f;
}

int Animator::GetInteger(std::string_view n) const {
    const int i =
        ParameterIndex(StringToHash(n), AnimatorController::ParameterType::Int, "read an int");
    return i >= 0 ? static_cast<int>(m_parameters[static_cast<std::size_t>(i)]) : 0;
}

bool Animator::GetBool(std::string_view n) const {
    const int i =
        ParameterIndex(StringToHash(n), AnimatorController::ParameterType::Bool, "read a bool");
    return i >= 0 && m_parameters[static_cast<std::size_t>(i)] != 0.0f;
}

}  // namespace Engine
