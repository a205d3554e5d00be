/*
 * Runs tweens and waits as coroutines: each routine works out one step, suspends until the next
 * frame and calls its finished callback when it ends normally. The public functions at the bottom
 * only forward to a few shared loops, which differ in what a step writes to: an object's
 * transform, a graphic, sprite, material or canvas group, or just the caller's callback. A step
 * adds the frame's time, turns it into progress, eases it, interpolates between start and end,
 * writes the result and then reports it. Objects and targets are held through weak handles that
 * must be checked again after every suspension, because they can be destroyed between frames; the
 * tween then logs a warning and ends without its finished callback.
 */
#include "gameplay/motion/CoroutineUtils.h"

#include "platform/device/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

namespace ZBGameplay {

namespace {

using Engine::Color;
using Engine::Quaternion;
using Engine::Vector3;
using Callback = CoroutineUtils::Callback;
using VectorCallback = CoroutineUtils::VectorCallback;
using EaseFunction = ZBEase::EaseFunction;
// A type of the table or a curve: the easing is taken from it on the first step.
using EaseSource = std::variant<ZBEase::Type, CoroutineUtils::Curve>;

// The tag for this file's log warnings.
constexpr const char* LOG = "gameplay";

// Read once per step. A delta of zero leaves the progress where it was, so the tween repeats its
// current value until time moves again.
float FrameDelta(bool unscaledTime) {
    return unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
}

// A zero duration is full progress, so no division by zero reaches a value.
float Progress(float elapsed, float duration, bool clamp) {
    // Elapsed time usually runs past the duration on the last step: 0.55 s of a 0.5 s tween gives
    // 1.1, which clamping cuts to 1. Unclamped callers get 1.1 and so overshoot.
    const float t = duration == 0.0f ? 1.0f : elapsed / duration;
    return clamp ? Engine::Mathf::Clamp01(t) : t;
}

// Here clamp limits the eased value, whereas in Progress it limits the time, so an easing that
// swings past its end is cut off too. From 0 to 10 with e at 1.1, the clamped form gives 10 and
// the unclamped one 11. The overloads share one name so that the loop templates can call them for
// any value type.
float Interpolate(float a, float b, float e, bool clamp) {
    return clamp ? Engine::Mathf::Lerp(a, b, e) : Engine::Mathf::LerpUnclamped(a, b, e);
}
Vector3 Interpolate(const Vector3& a, const Vector3& b, float e, bool clamp) {
    return clamp ? Vector3::Lerp(a, b, e) : Vector3::LerpUnclamped(a, b, e);
}
Color Interpolate(const Color& a, const Color& b, float e, bool clamp) {
    return clamp ? Color::Lerp(a, b, e) : Color::LerpUnclamped(a, b, e);
}

// The easing function, looked up once per tween (ZBEase::GetEase): a function
// of the table, called directly (Linear not even called), or a curve,
// evaluated as GetEase's function for it does, held shared.
class Ease {
public:
    explicit Ease(const EaseSource& source) {
        // GetEase has an overload for each alternative of the variant, and visit picks the one
        // that fits what the source holds.
        const EaseFunction function =
            std::visit([](const auto& s) { return ZBEase::GetEase(s); }, source);
        // target returns null unless the std::function holds exactly a plain function pointer. A
        // table easing written as a lambda would therefore fall into the curve branch, where
        // std::get throws because the source holds a Type. Table entries have to stay plain
        // functions.
        if (auto* plain = function.target<float (*)(float)>()) {
            m_plain = *plain;
            // Comparing the address once here lets each later call skip the function entirely for
            // Linear.
            m_linear = m_plain == &ZBEase::Linear;
        } else {
            m_curve = std::get<CoroutineUtils::Curve>(source);
        }
    }
    float operator()(float x) const {
        // The order matters: a linear easing also has m_plain set, and m_curve is read only when
        // m_plain is null.
        if (m_linear) return x;
        return m_plain ? m_plain(x) : m_curve->Evaluate(x);
    }

private:
    // These fields are settled in the constructor and not changed by a call, so one Ease can serve
    // every step of a tween.
    bool m_linear = false;
    float (*m_plain)(float) = nullptr;
    CoroutineUtils::Curve m_curve;
};

// The member name is passed in by the caller because several public functions share one loop and
// the log should name the one that was called.
void ReportGone(const char* member) {
    Platform::Log::Warning(LOG, "{}: the object was destroyed; the tween ends unfinished", member);
}

// The transform of a weakly held object, or null (logged) once it is gone.
Engine::Transform* Alive(const Engine::Ref<Engine::GameObject>& object, const char* member) {
    // The returned pointer is good only until the routine suspends again; callers must ask anew
    // after each co_await.
    if (Engine::GameObject* g = object.Get()) return &g->transform();
    ReportGone(member);
    return nullptr;
}

// Used as a template argument by the object loop, so the choice of setter is fixed for each
// instantiation instead of being carried in the frame.
enum class Property : std::uint8_t { Position, LocalPosition, LocalScale };

// The single place where an object tween's value reaches the transform. A new Property needs a
// case here and in MemberOf.
void Write(Engine::Transform& transform, Property property, const Vector3& value) {
    switch (property) {
        case Property::Position:
            transform.SetPosition(value);
            break;
        case Property::LocalPosition:
            transform.SetLocalPosition(value);
            break;
        case Property::LocalScale:
            transform.SetLocalScale(value);
            break;
    }
}

// What an object tween needs only now and then: a curve easing and the
// callbacks. Held apart, and only when there is a curve or a callback, so
// that the routine's frame stays small.
struct ObjectExtras {
    // Filled only when the easing is a curve; it stays empty when extras exist just for a
    // callback.
    CoroutineUtils::Curve curve;
    VectorCallback onValueChanged;
    Callback finishedCallback;
};

// Everything the object kinds' duration loop holds, in its frame. Thousands of
// tweens resume one after another each frame, so a step's cost is mostly the
// cache lines it touches (the frame's resume point comes after these fields)
// and its few instructions: keep this small.
struct ObjectSteps {
    // The weak handle that decides whether the transform pointer below may be used. Test it before
    // every access to that pointer.
    Engine::Ref<Engine::GameObject> object;
    // Its transform, used only while the handle says the object lives: read
    // ahead at the start of a step, so it loads while the handle is checked.
    Engine::Transform* transform = nullptr;
    // Start and end are fixed when the tween is made. Each step interpolates between them afresh
    // instead of adding to the current value, so rounding errors do not build up and outside
    // changes to the property are overwritten.
    Vector3 start;
    Vector3 end;
    float duration = 0.0f;
    // Seconds including the current step's delta, since StepObject adds the delta before it
    // computes the progress.
    float elapsed = 0.0f;
    // The easing: a function of the table, or null with a curve in `extras`
    // (ZBEase::GetEase's function for a curve evaluates it, held shared).
    float (*plainEase)(float) = nullptr;
    // Null for a table easing without callbacks, so test it before reading a callback. When
    // plainEase is null the step reads the curve from here without a test.
    std::unique_ptr<ObjectExtras> extras;
    bool clamp = true;
    bool unscaledTime = false;
};

// Runs as an ordinary function before the routine exists, so the easing is looked up once and the
// transform reference is turned into a weak handle and a cached pointer while the caller still
// guarantees the object.
ObjectSteps MakeObjectSteps(Engine::Transform& transform, Vector3 start, Vector3 end,
                            float duration, const EaseSource& source, VectorCallback onValueChanged,
                            Callback finishedCallback, bool clamp, bool unscaledTime) {
    ObjectSteps steps;
    steps.object = transform.gameObject();
    steps.transform = &transform;
    steps.start = start;
    steps.end = end;
    steps.duration = duration;
    steps.clamp = clamp;
    steps.unscaledTime = unscaledTime;
    const EaseFunction function =
        std::visit([](const auto& s) { return ZBEase::GetEase(s); }, source);
    CoroutineUtils::Curve curve;
    // The same split as in Ease, but stored flat in the steps so that a table easing needs no
    // curve field in the frame.
    if (auto* plain = function.target<float (*)(float)>()) {
        steps.plainEase = *plain;
    } else {
        curve = std::get<CoroutineUtils::Curve>(source);
    }
    // A linear move without callbacks allocates nothing here, while a curve or a single callback
    // costs one allocation for the whole tween. The curve must be part of this test, because
    // StepObject reaches it only through extras.
    if (curve || onValueChanged || finishedCallback)
        steps.extras = std::make_unique<ObjectExtras>(
            ObjectExtras{std::move(curve), std::move(onValueChanged), std::move(finishedCallback)});
    return steps;
}

// One step of the object kinds' duration loop; false (nothing done) once the
// object is gone. Its temporaries stay out of the frame.
template <Property P>
[[gnu::always_inline]] inline bool StepObject(ObjectSteps& steps) {
    // Hints only (they never fault, even on freed memory): the transform's
    // first two cache lines, which a write of its position reads.
    __builtin_prefetch(steps.transform, 1);
    // The second cache line, assuming lines of 64 bytes. The argument 1 asks for the line with a
    // write in mind.
    __builtin_prefetch(reinterpret_cast<const char*>(steps.transform) + 64, 1);
    // Must come before any use of the transform pointer. The pointer is cached and not fetched
    // again by later steps, so this relies on an object keeping the same Transform for its whole
    // life.
    if (!steps.object) return false;
    steps.elapsed += FrameDelta(steps.unscaledTime);
    const float t = Progress(steps.elapsed, steps.duration, steps.clamp);
    // Linear, the usual easing, is not even called.
    const float e = steps.plainEase == &ZBEase::Linear ? t
                    : steps.plainEase                  ? steps.plainEase(t)
                                                       : steps.extras->curve->Evaluate(t);
    // An easing can return NaN or infinity outside its range. Such a step is skipped, so the
    // transform keeps its last good value and nothing is sent, but time still advances and the
    // tween can end.
    if (std::isfinite(e)) {
        const Vector3 value = steps.clamp ? Vector3::Lerp(steps.start, steps.end, e)
                                          : Vector3::LerpUnclamped(steps.start, steps.end, e);
        // Written before the callback runs, so the callback sees the transform already at the new
        // value. The step does not touch the transform after the callback, so a callback that
        // destroys the object is noticed at the next check.
        Write(*steps.transform, P, value);
        if (steps.extras && steps.extras->onValueChanged) steps.extras->onValueChanged(value);
    }
    return true;
}

// Maps the loop's property back to the public function's name for the warning, which spares the
// frame a name field.
constexpr const char* MemberOf(Property property) {
    switch (property) {
        case Property::Position:
            return "MoveTo";
        case Property::LocalPosition:
            return "MoveToLocal";
        case Property::LocalScale:
            return "ScaleTo";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "";
}

// The duration loop of the object kinds (MoveTo, MoveToLocal, ScaleTo): each
// step writes the value, then sends it; the end writes `end` exactly and calls
// back. One routine per tween: a hand-over to a nested routine would cost a
// second frame, read on every step.
template <Property P>
Engine::Routine ObjectDurationLoop(ObjectSteps steps) {
    // With a duration of 0.25 s and frames of 0.1 s, the steps reach 0.1, 0.2 and 0.3 s, giving
    // progress 0.4, 0.8 and 1 (1.2 unclamped). The fourth frame finds 0.3 above 0.25 and finishes,
    // so the end comes one frame after the last step. The test includes equality, so a zero
    // duration still takes a step, at full progress.
    while (steps.elapsed <= steps.duration) {
        // Leaving the loop leads straight to the Alive check below, which finds the object gone,
        // logs it and ends the routine without the finished callback.
        if (!StepObject<P>(steps)) break;
        Engine::NextFrame next;
        co_await next;
    }
    // Checked again even after a normal end of the loop: a frame has passed since the last step,
    // and the object may have been destroyed in it.
    Engine::Transform* transform = Alive(steps.object, MemberOf(P));
    if (!transform) co_return;
    // Removes what the last step left over. Unclamped, a linear move from 0 to 10 over 1 s that
    // last stepped at 1.05 s stands at 10.5 until this sets it to 10. This write is not reported
    // through onValueChanged.
    Write(*transform, P, steps.end);
    if (steps.extras && steps.extras->finishedCallback) steps.extras->finishedCallback();
}

// The duration loop of the value kinds: the end sends nothing more.
template <class V>
Engine::Routine ValueDurationLoop(V start, V end, float duration, EaseSource source,
                                  std::function<void(V)> valueChangedCallback,
                                  Callback finishedCallback, bool clamp, bool unscaledTime) {
    // Built when the body first runs and then kept in the frame. The parameters are taken by value
    // because a coroutine's frame would otherwise hold references to objects the caller may
    // already have destroyed.
    const Ease ease(source);
    float elapsed = 0.0f;
    // The loop ends only once elapsed exceeds the duration, so with clamp on the last step has
    // progress 1 and sends the eased end value. Unclamped, the last value sent may lie past the
    // end, and nothing corrects it afterwards. A negative duration sends no value and goes
    // straight to the finished callback.
    while (elapsed <= duration) {
        elapsed += FrameDelta(unscaledTime);
        const float e = ease(Progress(elapsed, duration, clamp));
        if (std::isfinite(e) && valueChangedCallback)
            valueChangedCallback(Interpolate(start, end, e, clamp));
        Engine::NextFrame next;
        co_await next;
    }
    if (finishedCallback) finishedCallback();
}

// One body for world and local rotation. It does not use ObjectDurationLoop because it
// interpolates quaternions and takes its start from the transform instead of from the caller.
Engine::Routine RotateToInternal(bool isLocal, Engine::Ref<Engine::GameObject> object,
                                 Vector3 targetRot, float duration, EaseSource source,
                                 VectorCallback onValueChanged, Callback finishedCallback,
                                 bool clamp, bool unscaledTime) {
    const char* member = isLocal ? "RotateToLocal" : "RotateTo";
    const Ease ease(source);
    Engine::Transform* transform = Alive(object, member);
    if (!transform) co_return;
    // Read when the routine's body first runs, so the tween starts from the rotation the object
    // has then.
    const Quaternion start = isLocal ? transform->localRotation() : transform->rotation();
    const Quaternion end = Quaternion::Euler(targetRot);
    float time = 0.0f;
    // The strict comparison skips the loop for a zero duration, which also keeps the division
    // below from meeting zero. Such a tween sets the target rotation and calls back without a
    // single step or suspension.
    while (time < duration) {
        time += FrameDelta(unscaledTime);
        // Limited before easing, as the duration loop does: the last step's
        // progress lies past 1, where the circular easings have no value.
        float t = time / duration;
        if (clamp) t = Engine::Mathf::Clamp01(t);
        const float e = ease(t);
        if (std::isfinite(e)) {
            const Quaternion rotation =
                clamp ? Quaternion::Lerp(start, end, e) : Quaternion::LerpUnclamped(start, end, e);
            if (isLocal) {
                transform->SetLocalRotation(rotation);
            } else {
                transform->SetRotation(rotation);
            }
            // The angles are converted back from the quaternion, so they may describe the rotation
            // with other numbers than those given in targetRot.
            if (onValueChanged) onValueChanged(rotation.eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        // The pointer from before the suspension must not be reused. Checking here covers both the
        // next step and the final write after the loop.
        transform = Alive(object, member);
        if (!transform) co_return;
    }
    // Sets the exact target, whatever the last eased step gave; this write is not reported through
    // onValueChanged.
    if (isLocal) {
        transform->SetLocalRotation(end);
    } else {
        transform->SetRotation(end);
    }
    if (finishedCallback) finishedCallback();
}

// Driven by a speed instead of a duration: progress grows by rotationSpeed per second whatever the
// angle, so a speed of 2 takes about half a second for a small turn and a large one alike. The
// speed has to be positive for progress to reach 1. There is no clamp parameter because progress
// of 1 or more leaves the loop before it is eased.
Engine::Routine RotateInternal(Engine::Ref<Engine::GameObject> object, Vector3 targetRot,
                               float rotationSpeed, EaseSource source,
                               VectorCallback onValueChanged, Callback finishedCallback,
                               bool unscaledTime) {
    const Ease ease(source);
    Engine::Transform* transform = Alive(object, "Rotate");
    if (!transform) co_return;
    const Quaternion from = transform->rotation();
    const Quaternion to = Quaternion::Euler(targetRot);
    float t = 0.0f;
    for (;;) {
        // Eased before any time is added, unlike in the duration loops, so the first step applies
        // the easing's value at 0. At speed 2 with frames of 0.25 s, the steps use 0 and 0.5, and
        // the next addition reaches 1 and ends the loop.
        const float e = ease(t);
        if (std::isfinite(e)) {
            transform->SetRotation(Quaternion::Slerp(from, to, e));
            // Reads the angles back from the transform after the write, so the callback gets the
            // rotation as the transform reports it.
            if (onValueChanged) onValueChanged(transform->eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        transform = Alive(object, "Rotate");
        if (!transform) co_return;
        t += FrameDelta(unscaledTime) * rotationSpeed;
        // Tested right after the addition, so the exact target below is written in the same frame
        // in which progress reaches 1, with no extra frame in between.
        if (t >= 1.0f) break;
    }
    transform->SetRotation(to);
    if (finishedCallback) finishedCallback();
}

// A plain function, not a coroutine: it may take the transform by reference because
// MakeObjectSteps finishes with that reference before the routine can suspend.
Engine::Routine MoveToInternal(bool isLocal, Engine::Transform& transform, Vector3 origin,
                               Vector3 target, float duration, EaseSource source,
                               VectorCallback onValueChanged, Callback finishedCallback, bool clamp,
                               bool unscaledTime) {
    ObjectSteps steps =
        MakeObjectSteps(transform, origin, target, duration, source, std::move(onValueChanged),
                        std::move(finishedCallback), clamp, unscaledTime);
    // The choice between local and world space is made once here, so the steps themselves do not
    // test it.
    if (isLocal) return ObjectDurationLoop<Property::LocalPosition>(std::move(steps));
    return ObjectDurationLoop<Property::Position>(std::move(steps));
}

Engine::Routine ScaleToInternal(Engine::Transform& transform, Vector3 startScale, Vector3 endScale,
                                float duration, EaseSource source, VectorCallback onValueChanged,
                                Callback finishedCallback, bool clamp, bool unscaledTime) {
    return ObjectDurationLoop<Property::LocalScale>(MakeObjectSteps(
        transform, startScale, endScale, duration, source, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

// Separate from ReportGone because here the thing destroyed is a graphic, sprite, material or
// canvas group, not a game object.
void ReportTargetGone(const char* member) {
    Platform::Log::Warning(LOG, "{}: the target was destroyed; the tween ends unfinished", member);
}

// Gives the colour targets a common function signature. TargetDurationLoop takes a pointer of type
// void (*)(T&, const V&), and its explicit T picks the matching overload, so a new colour target
// needs one more overload here.
void WriteColour(Engine::UI::Graphic& graphic, const Color& colour) {
    graphic.SetColor(colour);
}
void WriteColour(Engine::SpriteRenderer& sprite, const Color& colour) {
    sprite.SetColor(colour);
}
void WriteColour(Engine::Material& material, const Color& colour) {
    material.SetColor(colour);
}
// Takes the float by reference only to match the pointer type that TargetDurationLoop expects when
// V is float.
void SetGroupAlpha(Engine::UI::CanvasGroup& group, const float& alpha) {
    group.SetAlpha(alpha);
}

// The duration loop of the colour and alpha targets: each step writes the
// value to the target, then sends it; the end writes and sends nothing more,
// as the value kinds. The target is held weakly and checked on every step.
template <class T, class V>
Engine::Routine TargetDurationLoop(const char* member, Engine::Ref<T> target,
                                   void (*write)(T&, const V&), V start, V end, float duration,
                                   Ease ease, std::function<void(V)> send,
                                   Callback finishedCallback, bool clamp, bool unscaledTime) {
    // The name in member is kept as a bare pointer for the life of the routine, so callers must
    // pass a string that outlives it; those in this file pass string literals.
    float elapsed = 0.0f;
    while (elapsed <= duration) {
        // Fetched afresh on each step and not used after the suspension. A target that has gone
        // ends the routine before any time is added or a value is computed.
        T* live = target.Get();
        if (!live) {
            ReportTargetGone(member);
            co_return;
        }
        elapsed += FrameDelta(unscaledTime);
        const float e = ease(Progress(elapsed, duration, clamp));
        if (std::isfinite(e)) {
            const V value = Interpolate(start, end, e, clamp);
            write(*live, value);
            // Sent after the write, so a callback that reads the target finds the new value there.
            if (send) send(value);
        }
        Engine::NextFrame next;
        co_await next;
    }
    // The target may have been destroyed in the frame after the last step. The finished callback
    // runs only if it still exists.
    if (!target.Get()) {
        ReportTargetGone(member);
        co_return;
    }
    if (finishedCallback) finishedCallback();
}

// What a colour or alpha tween writes to: the target itself, or for a renderer its own
// material instance, so the renderers sharing its material keep their colour.
template <class T>
T& Tweened(T& target) {
    // Chosen for exact matches such as Graphic, SpriteRenderer, Material and CanvasGroup, which
    // are then tweened directly.
    return target;
}
// Preferred over the template for a Renderer, as a non-template overload wins on an equal match.
// From here on the tween holds a weak handle to the material, not to the renderer, so the
// material's destruction is what ends it.
Engine::Material& Tweened(Engine::Renderer& renderer) {
    return *renderer.material();
}

// Must stay a plain function. It takes the target and the easing by reference, and a coroutine
// would keep those references after the caller's own parameters are gone; here they become a weak
// handle and an Ease before the routine starts.
template <class T>
Engine::Routine ColourTarget(const char* member, T& target, Color startColour, Color endColour,
                             float duration, const EaseSource& source,
                             CoroutineUtils::ColourCallback onValueChanged,
                             Callback finishedCallback, bool clamp, bool unscaledTime) {
    return TargetDurationLoop<T, Color>(
        member, Engine::Ref<T>(target), &WriteColour, startColour, endColour, duration,
        Ease(source), std::move(onValueChanged), std::move(finishedCallback), clamp, unscaledTime);
}

// The alpha forms: a colour tween over the colour the target has now, with
// only its alpha changing; the caller hears the alpha.
template <class T>
Engine::Routine AlphaTarget(T& target, float startAlpha, float endAlpha, float duration,
                            const EaseSource& source, CoroutineUtils::FloatCallback onValueChanged,
                            Callback finishedCallback, bool clamp, bool unscaledTime) {
    // Read once, at the call. Red, green and blue are written back with every step, so a change
    // made to them elsewhere during the tween is overwritten.
    const Color current = target.color();
    CoroutineUtils::ColourCallback send;
    // The wrapper is made only for a callback that exists. Wrapping an empty one would give a send
    // that looks set, and calling it would throw std::bad_function_call on the first step.
    if (onValueChanged)
        send = [onValueChanged = std::move(onValueChanged)](Color c) { onValueChanged(c.a); };
    return TargetDurationLoop<T, Color>("LerpAlpha", Engine::Ref<T>(target), &WriteColour,
                                        Color(current.r, current.g, current.b, startAlpha),
                                        Color(current.r, current.g, current.b, endAlpha), duration,
                                        Ease(source), std::move(send), std::move(finishedCallback),
                                        clamp, unscaledTime);
}

// A canvas group's alpha is a value of its own.
Engine::Routine AlphaTarget(Engine::UI::CanvasGroup& group, float startAlpha, float endAlpha,
                            float duration, const EaseSource& source,
                            CoroutineUtils::FloatCallback onValueChanged, Callback finishedCallback,
                            bool clamp, bool unscaledTime) {
    // As a non-template overload this wins over the template above for a CanvasGroup, so no colour
    // is read and the caller's float callback is passed on without a wrapper.
    return TargetDurationLoop<Engine::UI::CanvasGroup, float>(
        "LerpAlpha", Engine::Ref<Engine::UI::CanvasGroup>(group), &SetGroupAlpha, startAlpha,
        endAlpha, duration, Ease(source), std::move(onValueChanged), std::move(finishedCallback),
        clamp, unscaledTime);
}

}  // namespace

// Waits.

Engine::Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback) {
    // The wait object lives in the routine's frame while it is suspended. If the routine is
    // destroyed during the wait, the callback does not run; the same holds for the other waits.
    Engine::WaitForSeconds wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

// Like Delay, but the time is counted by the engine's realtime wait.
Engine::Routine CoroutineUtils::DelayRealtime(float delayInSeconds, Callback finishedCallback) {
    Engine::WaitForSecondsRealtime wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::WaitFrames(int frames, Callback finishedCallback) {
    // Suspends once for each frame asked for: with 3, the callback runs on the third resumption.
    // With zero or a negative count the loop is skipped and the callback runs without any wait.
    for (int k = 0; k < frames; ++k) {
        Engine::NextFrame next;
        co_await next;
    }
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::WaitForEndOfFrame(Callback finishedCallback) {
    Engine::WaitForEndOfFrame wait;
    co_await wait;
    if (finishedCallback) finishedCallback();
}

// Objects.

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin, Vector3 target,
                                       float duration, Type type, VectorCallback onValueChanged,
                                       Callback finishedCallback, bool clamp, bool unscaledTime) {
    // The type converts implicitly to an EaseSource here, and a curve does so in the overload
    // below. This is how both public forms of each tween reach one body.
    return MoveToInternal(false, transform, origin, target, duration, type,
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin, Vector3 target,
                                       float duration, Curve curve, VectorCallback onValueChanged,
                                       Callback finishedCallback, bool clamp, bool unscaledTime) {
    return MoveToInternal(false, transform, origin, target, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Type type,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    // The first argument selects local position; everything else matches MoveTo.
    return MoveToInternal(true, transform, origin, target, duration, type,
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Curve curve,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    return MoveToInternal(true, transform, origin, target, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

// Scale exists only as a local value, so there is one pair of forms here instead of the world and
// local pairs that moving and rotating have.
Engine::Routine CoroutineUtils::ScaleTo(Engine::Transform& transform, Vector3 startScale,
                                        Vector3 endScale, float duration, Type type,
                                        VectorCallback onValueChanged, Callback finishedCallback,
                                        bool clamp, bool unscaledTime) {
    return ScaleToInternal(transform, startScale, endScale, duration, type,
                           std::move(onValueChanged), std::move(finishedCallback), clamp,
                           unscaledTime);
}

Engine::Routine CoroutineUtils::ScaleTo(Engine::Transform& transform, Vector3 startScale,
                                        Vector3 endScale, float duration, Curve curve,
                                        VectorCallback onValueChanged, Callback finishedCallback,
                                        bool clamp, bool unscaledTime) {
    return ScaleToInternal(transform, startScale, endScale, duration, std::move(curve),
                           std::move(onValueChanged), std::move(finishedCallback), clamp,
                           unscaledTime);
}

Engine::Routine CoroutineUtils::RotateTo(Engine::Transform& transform, Vector3 targetRot,
                                         float duration, Type type, VectorCallback onValueChanged,
                                         Callback finishedCallback, bool clamp, bool unscaledTime) {
    // Hands over the game object as a weak handle instead of the transform reference, because the
    // coroutine behind it outlives this call.
    return RotateToInternal(false, transform.gameObject(), targetRot, duration, type,
                            std::move(onValueChanged), std::move(finishedCallback), clamp,
                            unscaledTime);
}

Engine::Routine CoroutineUtils::RotateTo(Engine::Transform& transform, Vector3 targetRot,
                                         float duration, Curve curve, VectorCallback onValueChanged,
                                         Callback finishedCallback, bool clamp, bool unscaledTime) {
    return RotateToInternal(false, transform.gameObject(), targetRot, duration, std::move(curve),
                            std::move(onValueChanged), std::move(finishedCallback), clamp,
                            unscaledTime);
}

Engine::Routine CoroutineUtils::RotateToLocal(Engine::Transform& transform, Vector3 targetRot,
                                              float duration, Type type,
                                              VectorCallback onValueChanged,
                                              Callback finishedCallback, bool clamp,
                                              bool unscaledTime) {
    return RotateToInternal(true, transform.gameObject(), targetRot, duration, type,
                            std::move(onValueChanged), std::move(finishedCallback), clamp,
                            unscaledTime);
}

Engine::Routine CoroutineUtils::RotateToLocal(Engine::Transform& transform, Vector3 targetRot,
                                              float duration, Curve curve,
                                              VectorCallback onValueChanged,
                                              Callback finishedCallback, bool clamp,
                                              bool unscaledTime) {
    return RotateToInternal(true, transform.gameObject(), targetRot, duration, std::move(curve),
                            std::move(onValueChanged), std::move(finishedCallback), clamp,
                            unscaledTime);
}

Engine::Routine CoroutineUtils::Rotate(Engine::Transform& transform, Vector3 targetRot,
                                       float rotationSpeed, Type type,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool unscaledTime) {
    // The third number is a speed in progress per second, not a duration as in RotateTo, and a
    // larger value therefore ends the tween sooner.
    return RotateInternal(transform.gameObject(), targetRot, rotationSpeed, type,
                          std::move(onValueChanged), std::move(finishedCallback), unscaledTime);
}

Engine::Routine CoroutineUtils::Rotate(Engine::Transform& transform, Vector3 targetRot,
                                       float rotationSpeed, Curve curve,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool unscaledTime) {
    return RotateInternal(transform.gameObject(), targetRot, rotationSpeed, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), unscaledTime);
}

// Values.

Engine::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                          FloatCallback valueChangedCallback,
                                          Callback finishedCallback, Type type, bool clamp,
                                          bool unscaledTime) {
    // The value type is named explicitly so that the callback converts to std::function<void(V)>
    // without taking part in template deduction. No object is watched here: the callback must
    // itself cope with anything it refers to having been destroyed.
    return ValueDurationLoop<float>(startValue, endValue, duration, type,
                                    std::move(valueChangedCallback), std::move(finishedCallback),
                                    clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                          FloatCallback valueChangedCallback,
                                          Callback finishedCallback, Curve curve, bool clamp,
                                          bool unscaledTime) {
    return ValueDurationLoop<float>(startValue, endValue, duration, std::move(curve),
                                    std::move(valueChangedCallback), std::move(finishedCallback),
                                    clamp, unscaledTime);
}

// The easing stands before the finished callback here and in LerpColour, but after it in
// LerpFloat; mind the order when changing a call from one to another.
Engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, Type type,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return ValueDurationLoop<Vector3>(startValue, endValue, duration, type,
                                      std::move(valueChangedCallback), std::move(finishedCallback),
                                      clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, Curve curve,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return ValueDurationLoop<Vector3>(startValue, endValue, duration, std::move(curve),
                                      std::move(valueChangedCallback), std::move(finishedCallback),
                                      clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                           ColourCallback valueChangedCallback, Type type,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return ValueDurationLoop<Color>(startColour, endColour, duration, type,
                                    std::move(valueChangedCallback), std::move(finishedCallback),
                                    clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                           ColourCallback valueChangedCallback, Curve curve,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return ValueDurationLoop<Color>(startColour, endColour, duration, std::move(curve),
                                    std::move(valueChangedCallback), std::move(finishedCallback),
                                    clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpAlpha(Color color, float startAlpha, float endAlpha,
                                          float duration, ColourCallback valueChangedCallback,
                                          Curve curve, Callback finishedCallback, bool clamp,
                                          bool unscaledTime) {
    // Sweeps a whole colour whose red, green and blue are equal at both ends, so only the alpha
    // moves. The alpha already in color is ignored, and the callback receives the full colour,
    // unlike the target forms, which send only the alpha.
    return LerpColour(Color(color.r, color.g, color.b, startAlpha),
                      Color(color.r, color.g, color.b, endAlpha), duration,
                      std::move(valueChangedCallback), std::move(curve),
                      std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpAlpha(Color color, float startAlpha, float endAlpha,
                                          float duration, ColourCallback valueChangedCallback,
                                          Type type, Callback finishedCallback, bool clamp,
                                          bool unscaledTime) {
    return LerpColour(Color(color.r, color.g, color.b, startAlpha),
                      Color(color.r, color.g, color.b, endAlpha), duration,
                      std::move(valueChangedCallback), type, std::move(finishedCallback), clamp,
                      unscaledTime);
}

// Colour and alpha targets. Every target tween comes in two forms, the ease given as a type or
// as a curve, with one body.

#define ZB_COLOUR_TWEEN(NAME, TARGET, EASE)                                                        \
    Engine::Routine CoroutineUtils::NAME(                                                          \
        TARGET& target, Color startColour, Color endColour, float duration, EASE ease,             \
        ColourCallback onValueChanged, Callback finishedCallback, bool clamp, bool unscaledTime) { \
        return ColourTarget(#NAME, Tweened(target), startColour, endColour, duration,              \
                            std::move(ease), std::move(onValueChanged),                            \
                            std::move(finishedCallback), clamp, unscaledTime);                     \
    }
// TARGET and EASE are pasted in as types. Type and Curve need no qualification because parameter
// names after CoroutineUtils:: are looked up in the class. The EaseSource made from ease is a
// temporary that lasts until the call returns, which is enough because AlphaTarget builds its Ease
// before then.
#define ZB_ALPHA_TWEEN(TARGET, EASE)                                                              \
    Engine::Routine CoroutineUtils::LerpAlpha(                                                    \
        TARGET& target, float startAlpha, float endAlpha, float duration, EASE ease,              \
        FloatCallback onValueChanged, Callback finishedCallback, bool clamp, bool unscaledTime) { \
        return AlphaTarget(Tweened(target), startAlpha, endAlpha, duration, std::move(ease),      \
                           std::move(onValueChanged), std::move(finishedCallback), clamp,         \
                           unscaledTime);                                                         \
    }
// The variable arguments let one macro serve both tween macros, although the colour one takes a
// function name before the target and the alpha one does not.
#define ZB_BOTH_EASE_FORMS(TWEEN, ...) TWEEN(__VA_ARGS__, Type) TWEEN(__VA_ARGS__, Curve)

// Each line defines two member functions, one per easing form, and both need a declaration in the
// class. The renderer forms go through Tweened and so run the loop for Material, yet the colour
// one still logs under its own name because the macro turns NAME into a string.
ZB_BOTH_EASE_FORMS(ZB_COLOUR_TWEEN, LerpGraphicColour, Engine::UI::Graphic)
ZB_BOTH_EASE_FORMS(ZB_COLOUR_TWEEN, LerpSpriteColour, Engine::SpriteRenderer)
ZB_BOTH_EASE_FORMS(ZB_COLOUR_TWEEN, LerpMaterialColour, Engine::Material)
ZB_BOTH_EASE_FORMS(ZB_COLOUR_TWEEN, LerpRendererColour, Engine::Renderer)
ZB_BOTH_EASE_FORMS(ZB_ALPHA_TWEEN, Engine::UI::Graphic)
ZB_BOTH_EASE_FORMS(ZB_ALPHA_TWEEN, Engine::Material)
ZB_BOTH_EASE_FORMS(ZB_ALPHA_TWEEN, Engine::Renderer)
ZB_BOTH_EASE_FORMS(ZB_ALPHA_TWEEN, Engine::UI::CanvasGroup)

#undef ZB_BOTH_EASE_FORMS
#undef ZB_ALPHA_TWEEN
#undef ZB_COLOUR_TWEEN

}  // namespace ZBGameplay
