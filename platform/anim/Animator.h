#pragma once

#include "platform/anim/AnimatedProperties.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Plays the states of an animator file (AnimatorController.h) on its object.
// The animation system evaluates every live animator once a frame, after the
// routines (Runtime.h, phase 8), by the frame's scaled step (or the
// unscaled one in UnscaledTime mode) times its speed: states advance,
// transitions are taken, curves are written and events fire.
//
// Life cycle, as Engine::Component, and:
//   OnCreate   reads the file named by its "m_controller" field;
//   OnEnable   starts afresh: every layer in its default state at time 0
//              (current at once), parameters at their defaults;
//   OnDisable  stops evaluating; the states are kept until the next enable.
// A Play or CrossFade takes effect at the next evaluation (until then the
// current state is the one before), which enters the state and advances it
// by that frame's step. State lookups take names or hashes (AnimatorStringToHash
// of the state's name, or of "Layer.State").
//
// Curves of one object's "localEulerAngles" axes make one rotation per
// evaluation, the axes without a curve held at the angles last written (not
// read back from the rotation, which folds x past 90°), so a spin or a flip
// turns as its curves say. In a cross-fade a property both states drive goes
// from the one's value to the other's; one only the next state drives goes
// from where it stood when the fade began.
class Animator final : public Component {
public:
    enum class UpdateMode : int { Normal = 0, UnscaledTime = 1 };

    // A layer's state as the last evaluation left it.
    struct StateInfo {
        std::int32_t shortNameHash = 0;
        std::int32_t fullPathHash = 0;
        float normalizedTime = 0.0f;  // passes: 1.0 is the end of the first
        float length = 0.0f;          // seconds of one pass
        float speed = 1.0f;
        bool loop = false;
        bool IsName(std::string_view name) const {
            const std::int32_t h = AnimatorStringToHash(name);
            return h == shortNameHash || h == fullPathHash;
        }
    };
    // The clip a state plays; a state without a clip has none.
    struct ClipInfo {
        float clipLength = 0.0f;
        float weight = 1.0f;
    };
    // An event that fired, for code listening to onAnimationEvent.
    struct EventInfo {
        int layer = 0;
        std::string_view state;
        const AnimatorController::Event* event = nullptr;
    };

    // Normalised time "not given": a state already playing goes on, another starts at 0.
    static constexpr float KEEP_TIME = -std::numeric_limits<float>::infinity();

    static std::int32_t StringToHash(std::string_view name) { return AnimatorStringToHash(name); }
    static void RegisterType();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The controller; a new one starts afresh as OnEnable does.
    const std::shared_ptr<const AnimatorController>& controller() const { return m_controller; }
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Reads the animator file at the path; false (logged) when it cannot.
    bool SetControllerPath(std::string path);

    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    UpdateMode updateMode() const { return m_updateMode; }
    void SetUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    // Kept for callers that switch it off; nothing here moves the object's root.
    bool applyRootMotion() const { return m_applyRootMotion; }
    void SetApplyRootMotion(bool on) { m_applyRootMotion = on; }

    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    bool HasState(int layer, std::int32_t stateHash) const;

    // `layer` -1: the first layer with that state. A state the controller
    // does not have is logged and nothing changes.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = KEEP_TIME);
    void Play(std::int32_t stateHash, int layer = -1, float normalizedTime = KEEP_TIME);
    // Blends from the current state into this one over a duration given in
    // passes of the current state.
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = KEEP_TIME);
    void CrossFade(std::int32_t stateHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = KEEP_TIME);

    StateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being blended into, or an empty one.
    StateInfo GetNextAnimatorStateInfo(int layer) const;
    std::vector<ClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Parameters by name or hash; an unknown one (or one of another type) is
    // logged and reads as 0 / false.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(std::int32_t hash, float value);
    void SetInteger(std::int32_t hash, int value);
    void SetBool(std::int32_t hash, bool value);
    void SetTrigger(std::int32_t hash);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    // For timelines, which set the time themselves: puts the layer (-1: the
    // first with that state) in the state at that normalised time now, writes
    // the curves, and holds it there; the frame step leaves a held layer alone
    // (no advance, no transitions) until ReleaseHold. Moving on within the
    // held state fires the events passed. False (logged) for an unknown state.
    bool HoldState(std::int32_t stateHash, float normalizedTime, int layer = -1);
    // Lets the layer (-1: every layer) run on its own again from where it stands.
    void ReleaseHold(int layer = -1);
    bool IsHeld(int layer) const;

    // Evaluates now by `deltaTime` seconds (before its speed), as a frame does.
    void Update(float deltaTime);
    // Nothing a frame step could change can be seen: every layer rests in a
    // state of a clip with no length (its time cannot be read), with no
    // curves or events, and no transition held at the last step. The
    // animation system leaves such an animator out of its walk until a
    // parameter, a play, a hold or a new controller wakes it.
    bool isStill() const { return m_still; }
    // How many times it has come to rest: while it is still and this count
    // stands, every state it reports is the one read at that count, so a
    // reader that follows its state every frame may skip the read.
    std::uint32_t restCount() const { return m_restCount; }
    // Looks the curves' objects up again (objects made or renamed since).
    void Rebind();
    // The last evaluation wrote its own object's local position (a curve of
    // "Transform" "localPosition.*" with no path).
    bool wroteLocalPosition() const { return m_wroteLocalPosition; }
    // The local Euler angles of a transform this animator turns: those it
    // last wrote (past 90° and past a full turn, as the curves gave them)
    // while the transform still stands so; else the transform's own.
    Vector3 EulerAnglesOf(const Transform& transform) const;

    // Every event that fires, after its message or call went out.
    Engine::Event<const EventInfo&> onAnimationEvent;

private:
    friend class AnimationSystem;

    struct Pending {
        bool set = false;
        int state = -1;
        float normalizedTime = KEEP_TIME;
        float fadeSeconds = 0.0f;  // > 0: cross-fade
    };
    struct LayerRun {
        int current = -1;
        double time = 0.0;  // seconds into the current state, all passes
        int next = -1;      // blending into, or -1
        double nextTime = 0.0;
        float fadeDuration = 0.0f;
        float fadeElapsed = 0.0f;
        // By curve of `next`: where a property only `next` drives stood when
        // the fade began (none: it takes `next`'s value at once).
        std::vector<std::optional<float>> fadeFrom;
        Pending pending;
        bool held = false;     // a timeline sets its time (HoldState)
        bool settled = false;  // the last step took no transition and fades nothing
    };
    // One curve as bound to its object.
    struct BoundCurve {
        const AnimatorController::Curve* curve = nullptr;  // null: a held value
        float held = 0.0f;
        AnimatedProperties::Binding binding;
        std::string key;  // path|type|property, to blend a curve with its twin
        bool ownLocalPosition = false;
        // A local Euler angle (0, 1, 2 for x, y, z) of `target`: the axes of
        // one object are written together as one rotation.
        int eulerAxis = -1;
        Ref<GameObject> target;
    };
    // The Euler angles last written on an object, and the rotation they made.
    struct EulerMemo {
        Ref<GameObject> object;
        Quaternion written;
        Vector3 euler;
    };
    // The Euler axes one evaluation gives an object, written at its end.
    struct EulerWrite {
        Ref<GameObject> object;
        bool has[3] = {false, false, false};
        float value[3] = {0.0f, 0.0f, 0.0f};
    };
    struct Fired {
        int layer;
        int state;
        const AnimatorController::Event* event;
    };

    void Restart();
    void Bind();
    int ResolveLayer(int layer, std::int32_t stateHash) const;
    void Request(int layer, std::int32_t stateHash, float normalizedTime, float fadePasses,
                 bool fade);
    void Step(float deltaTime);
    bool Settled() const;
    void Wake();
    void StepLayer(int index, float deltaTime, std::vector<Fired>& fired);
    bool TryTransitions(int index);
    bool Holds(const AnimatorController::Transition& t, const LayerRun& run) const;
    void Enter(LayerRun& run, int state, float normalizedTime, bool keepIfSame);
    void CollectEvents(int layer, int state, double from, double to,
                       std::vector<Fired>& fired) const;
    void WriteCurves();
    void Put(const BoundCurve& b, float value);
    std::optional<float> Get(const BoundCurve& b) const;
    void WriteEuler();
    void BeginFade(int layer, LayerRun& run);
    void Fire(const std::vector<Fired>& fired);
    float Normalized(int layer, int state, double time) const;
    // What the layer's state `state` is, `time` seconds in; empty when there is no such state.
    StateInfo InfoOf(int layer, int state, double time) const;
    const AnimatorController::State* StateAt(int layer, int state) const;
    int ParameterIndex(std::int32_t hash, AnimatorController::ParameterType type,
                       const char* what) const;

    std::string m_controllerPath;  // the file, as scene and template files name it
    float m_speed = 1.0f;
    UpdateMode m_updateMode = UpdateMode::Normal;
    bool m_applyRootMotion = false;

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<LayerRun> m_layers;
    std::vector<float> m_parameters;
    // [layer][state] -> its curves as bound.
    std::vector<std::vector<std::vector<BoundCurve>>> m_bound;
    bool m_wroteLocalPosition = false;
    std::vector<EulerMemo> m_euler;
    std::vector<EulerWrite> m_eulerPending;

    // Kept by the animation system: the order it was switched on in, and
    // whether it is in the system's walk.
    std::uint64_t m_order = 0;
    bool m_walked = false;
    bool m_still = false;
    std::uint32_t m_restCount = 0;
};

}  // namespace Engine
