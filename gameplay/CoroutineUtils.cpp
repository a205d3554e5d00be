/*
 * Builds the routines that wait, and those that tween objects and plain values. The public
 * functions are thin: they choose the space and value type, wrap a table type or a curve as an
 * EaseSource and hand over to a shared coroutine. That coroutine turns time into progress, eases
 * it, blends, writes or sends the value and waits a frame. Object tweens hold their target weakly
 * and end without the finished callback once it is gone. Value tweens have no target to watch.
 */
#include "gameplay/CoroutineUtils.h"

#include "platform/device/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <cmath>
#include <cstdint>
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

constexpr const char* LOG = "gameplay";

// With unscaledTime a tween does not follow the game's time scale, so it runs on when that is 0.
float FrameDelta(bool unscaledTime) {
    return unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
}

// A zero duration is full progress, so no division by zero reaches a value.
float Progress(float elapsed, float duration, bool clamp) {
    const float t = duration == 0.0f ? 1.0f : elapsed / duration;
    // The last step usually lands past the end: 0.12 s into a 0.1 s tween is 1.2, which clamp cuts
    // to 1 before the easing sees it.
    return clamp ? Engine::Mathf::Clamp01(t) : t;
}

// Here clamp limits the eased value, while in Progress it limits the easing's input. With it on,
// an easing that swings past 1 is held at b, so a caller who wants the overshoot has to pass
// false. The overloads for vectors and colours let ValueDurationLoop stay a single template.
float Interpolate(float a, float b, float e, bool clamp) {
    return clamp ? Engine::Mathf::Lerp(a, b, e) : Engine::Mathf::LerpUnclamped(a, b, e);
}
Vector3 Interpolate(const Vector3& a, const Vector3& b, float e, bool clamp) {
    return clamp ? Vector3::Lerp(a, b, e) : Vector3::LerpUnclamped(a, b, e);
}
Color Interpolate(const Color& a, const Color& b, float e, bool clamp) {
    return clamp ? Color::Lerp(a, b, e) : Color::LerpUnclamped(a, b, e);
}

// The easing function, looked up once per tween. The table's functions are
// called directly (one indirect call a step, not two), curves through the
// function object.
class Ease {
public:
    // The visit picks the GetEase overload by what the source holds, a table type or a curve.
    explicit Ease(const EaseSource& source)
        : m_function(std::visit([](const auto& s) { return ZBEase::GetEase(s); }, source)) {
        // target gives a pointer only if the stored callable is exactly a plain float(float)
        // function pointer. For any other callable it gives null, and m_plain stays unset.
        if (auto* plain = m_function.target<float (*)(float)>()) m_plain = *plain;
    }
    float operator()(float x) const { return m_plain ? m_plain(x) : m_function(x); }
    // The table's function itself, or null for a curve.
    float (*plain() const)(float) { return m_plain; }

private:
    // Null means that calls go through m_function, so this default is what makes curves work.
    float (*m_plain)(float) = nullptr;
    EaseFunction m_function;
};

// member is the public function's name, passed down because several of them share one coroutine
// and the log could not tell them apart.
void ReportGone(const char* member) {
    Platform::Log::Warning(LOG, "{}: the object was destroyed; the tween ends unfinished", member);
}

// The transform of a weakly held object, or null (logged) once it is gone.
Engine::Transform* Alive(const Engine::Ref<Engine::GameObject>& object, const char* member) {
    // The pointer holds until the routine next suspends or runs a callback, since either may
    // destroy the object. Ask again after each wait.
    if (Engine::GameObject* g = object.Get()) return &g->transform();
    ReportGone(member);
    return nullptr;
}

// Picks the setter in Write, which lets world moves, local moves and scales share one loop.
enum class Property : std::uint8_t { Position, LocalPosition, LocalScale };

// There is no default case: a new Property without a branch here would write nothing.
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

// What the object kinds' duration loop reads every step, kept together at the
// head of the routine's frame, before the callbacks: with thousands running,
// the cache lines a step touches are most of its cost.
struct ObjectSteps {
    // Held weakly, so the tween does not keep the object alive.
    Engine::Ref<Engine::GameObject> object;
    // Its transform, used only while the handle says the object lives: read
    // ahead, so its cache line loads while the handle is checked.
    Engine::Transform* transform = nullptr;
    // The value at progress 0, in the terms property writes: a world position, a local position or
    // a local scale.
    Vector3 start;
    Vector3 end;
    float duration = 0.0f;
    // Seconds run so far on the clock that unscaledTime picks; the loop ends once this passes
    // duration.
    float elapsed = 0.0f;
    float (*plainEase)(float) = nullptr;  // a function of the table, called directly
    Property property = Property::Position;
    // Limits both the progress and the blend. When unset, an eased value outside 0 to 1 is written
    // as it comes.
    bool clamp = true;
    bool unscaledTime = false;
    bool sends = false;  // there is an onValueChanged
};

// One step of the object kinds' duration loop; false (nothing done) once the
// object is gone. A plain function: its temporaries stay out of the frame.
bool StepObject(ObjectSteps& steps, const Ease& ease, const VectorCallback& onValueChanged) {
    // Hints only (they never fault, even on freed memory): the transform's
    // first two cache lines, which a write of its position reads.
    __builtin_prefetch(steps.transform, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(steps.transform) + 64, 1);
    // This check must stay ahead of any real use of steps.transform: once the object is destroyed
    // that pointer dangles, and the handle is what tells.
    if (!steps.object) return false;
    // Time is added before progress is worked out, so the first step already moves off the start.
    // With 0.04 s frames a 0.1 s tween steps at progress 0.4, 0.8 and 1.2, the last clamped to 1.
    steps.elapsed += FrameDelta(steps.unscaledTime);
    const float t = Progress(steps.elapsed, steps.duration, steps.clamp);
    // A table function is called from the copy kept in steps, without reading the Ease object; a
    // curve has no such pointer and goes through ease.
    const float e = steps.plainEase ? steps.plainEase(t) : ease(t);
    // An easing can give NaN or infinity. Such a step writes and sends nothing, but its time still
    // counts, so the tween does not last longer for it.
    if (std::isfinite(e)) {
        const Vector3 value = Interpolate(steps.start, steps.end, e, steps.clamp);
        Write(*steps.transform, steps.property, value);
        // Sent after the write, so a callback that reads the transform finds the new value there.
        if (steps.sends) onValueChanged(value);
    }
    // True for a skipped step as well: the result tells whether the object was alive, not whether
    // a value was written.
    return true;
}

// The duration loop of the object kinds (MoveTo, MoveToLocal, ScaleTo): each
// step writes the value, then sends it; the end writes `end` exactly and calls
// back. One routine per tween: the easing is taken on its first step, where
// a hand-over to a nested routine would cost a second frame.
Engine::Routine ObjectDurationLoop(ObjectSteps steps, EaseSource source,
                                   VectorCallback onValueChanged, Callback finishedCallback,
                                   const char* member) {
    // Lives in the routine's frame across the waits, so StepObject can take it by reference.
    const Ease ease(source);
    steps.plainEase = ease.plain();
    // Noted once beside the other step data, so a tween without a callback need not look at the
    // std::function at each step.
    steps.sends = static_cast<bool>(onValueChanged);
    // Equality is included so that a zero duration still runs one step, at full progress, and
    // sends its value. A negative duration skips the loop and goes straight to the final write.
    while (steps.elapsed <= steps.duration) {
        // Breaking out leads to Alive below, which logs the loss and ends the routine without the
        // finished callback.
        if (!StepObject(steps, ease, onValueChanged)) break;
        Engine::NextFrame next;
        co_await next;
    }
    // Asked again because the object may have been destroyed during the last wait, after its last
    // check in StepObject.
    Engine::Transform* transform = Alive(steps.object, member);
    if (!transform) co_return;
    // Needed because the last step may have missed the end: through an unclamped overshoot, a
    // skipped value or a curve that does not finish at 1. onValueChanged is not told of this
    // write.
    Write(*transform, steps.property, steps.end);
    if (finishedCallback) finishedCallback();
}

// The duration loop of the value kinds: the end sends nothing more.
template <class V>
Engine::Routine ValueDurationLoop(V start, V end, float duration, EaseSource source,
                                  std::function<void(V)> valueChangedCallback,
                                  Callback finishedCallback, bool clamp, bool unscaledTime) {
    // Nothing is watched in this loop. Whatever the callbacks use must outlive the routine, or the
    // routine must be stopped first.
    const Ease ease(source);
    float elapsed = 0.0f;
    while (elapsed <= duration) {
        elapsed += FrameDelta(unscaledTime);
        const float e = ease(Progress(elapsed, duration, clamp));
        // A missing callback skips just the sending, so the tween still takes its full time and
        // then finishes. Going from 0 to 10 in 0.1 s, linear and with 0.04 s frames, it sends 4, 8
        // and 10, or 4, 8 and 12 without clamp.
        if (std::isfinite(e) && valueChangedCallback)
            valueChangedCallback(Interpolate(start, end, e, clamp));
        Engine::NextFrame next;
        co_await next;
    }
    // The last value sent is that of the final step. Without clamp, or with a curve that does not
    // finish at 1, it can differ from end, so a caller who needs end exactly should set it in
    // finishedCallback.
    if (finishedCallback) finishedCallback();
}

// Turns the object from its present rotation to targetRot over duration seconds. The parameters
// are taken by value because they live on in the routine's frame after the call has returned.
Engine::Routine RotateToInternal(bool isLocal, Engine::Ref<Engine::GameObject> object,
                                 Vector3 targetRot, float duration, EaseSource source,
                                 VectorCallback onValueChanged, Callback finishedCallback,
                                 bool clamp, bool unscaledTime) {
    const char* member = isLocal ? "RotateToLocal" : "RotateTo";
    const Ease ease(source);
    Engine::Transform* transform = Alive(object, member);
    if (!transform) co_return;
    // Read when the routine first runs, not passed in by the caller as the origin of a move is.
    const Quaternion start = isLocal ? transform->localRotation() : transform->rotation();
    // The angles become an orientation, so whole turns are lost: 450 degrees about one axis ends
    // the same as 90.
    const Quaternion end = Quaternion::Euler(targetRot);
    float time = 0.0f;
    // Strictly less, unlike the duration loop: a zero duration skips the loop, which keeps the
    // division below from dividing by zero, and the target rotation is set at once without a value
    // being sent.
    while (time < duration) {
        time += FrameDelta(unscaledTime);
        // Limited before easing, as the duration loop does: the last step's
        // progress lies past 1, where the circular easings have no value.
        float t = time / duration;
        if (clamp) t = Engine::Mathf::Clamp01(t);
        const float e = ease(t);
        if (std::isfinite(e)) {
            // This blend is a Lerp where Rotate uses Slerp, so over wide angles the turning speed
            // varies a little even with a linear easing.
            const Quaternion rotation =
                clamp ? Quaternion::Lerp(start, end, e) : Quaternion::LerpUnclamped(start, end, e);
            if (isLocal) {
                transform->SetLocalRotation(rotation);
            } else {
                transform->SetRotation(rotation);
            }
            // Worked back from the blended rotation, so the callback may get an equivalent set of
            // angles rather than ones that run up to targetRot's own numbers.
            if (onValueChanged) onValueChanged(rotation.eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        // The object may have been destroyed during the wait, so the old pointer must not be used
        // again before this check.
        transform = Alive(object, member);
        if (!transform) co_return;
    }
    // Lands on the target whatever the last step gave, including an unclamped overshoot.
    // onValueChanged does not hear of it.
    if (isLocal) {
        transform->SetLocalRotation(end);
    } else {
        transform->SetRotation(end);
    }
    if (finishedCallback) finishedCallback();
}

// Turns in world space at a rate instead of over a duration: rotationSpeed is progress per second,
// so 2 takes about half a second whatever the angle. It must be positive, as otherwise t does not
// reach 1 and the routine runs until it is stopped or the object is gone.
Engine::Routine RotateInternal(Engine::Ref<Engine::GameObject> object, Vector3 targetRot,
                               float rotationSpeed, EaseSource source,
                               VectorCallback onValueChanged, Callback finishedCallback,
                               bool unscaledTime) {
    const Ease ease(source);
    Engine::Transform* transform = Alive(object, "Rotate");
    if (!transform) co_return;
    const Quaternion from = transform->rotation();
    const Quaternion to = Quaternion::Euler(targetRot);
    // Time is added after the wait, so the first step eases 0, not a frame's worth of progress. At
    // speed 3 with 0.1 s frames t runs through 0, 0.3, 0.6 and 0.9, and 1.2 ends the loop.
    float t = 0.0f;
    for (;;) {
        const float e = ease(t);
        if (std::isfinite(e)) {
            transform->SetRotation(Quaternion::Slerp(from, to, e));
            // Read back from the transform after the write, where RotateToInternal converts the
            // blended rotation itself.
            if (onValueChanged) onValueChanged(transform->eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        transform = Alive(object, "Rotate");
        if (!transform) co_return;
        t += FrameDelta(unscaledTime) * rotationSpeed;
        // Leaving before the next easing keeps the easing's input below 1, so this routine needs
        // no clamp flag.
        if (t >= 1.0f) break;
    }
    // Closes the remaining gap: the loop's last rotation belongs to a progress short of 1, such as
    // 0.9 in the example above.
    transform->SetRotation(to);
    if (finishedCallback) finishedCallback();
}

// A plain function, not a coroutine: it reads transform during the call, while the reference is
// valid, and returns the loop's routine directly instead of awaiting it.
Engine::Routine MoveToInternal(bool isLocal, Engine::Transform& transform, Vector3 origin,
                               Vector3 target, float duration, EaseSource source,
                               VectorCallback onValueChanged, Callback finishedCallback, bool clamp,
                               bool unscaledTime) {
    // The fields left out keep their defaults: elapsed starts at 0, and the loop fills in
    // plainEase and sends. Designated initialisers have to follow the order of the struct's
    // fields.
    return ObjectDurationLoop({.object = transform.gameObject(),
                               .transform = &transform,
                               .start = origin,
                               .end = target,
                               .duration = duration,
                               .property = isLocal ? Property::LocalPosition : Property::Position,
                               .clamp = clamp,
                               .unscaledTime = unscaledTime},
                              std::move(source), std::move(onValueChanged),
                              std::move(finishedCallback), isLocal ? "MoveToLocal" : "MoveTo");
}

// Takes the same path as the moves, but there is no world variant, as the loop writes the local
// scale. The start is the caller's startScale, not the scale the object has.
Engine::Routine ScaleToInternal(Engine::Transform& transform, Vector3 startScale, Vector3 endScale,
                                float duration, EaseSource source, VectorCallback onValueChanged,
                                Callback finishedCallback, bool clamp, bool unscaledTime) {
    return ObjectDurationLoop({.object = transform.gameObject(),
                               .transform = &transform,
                               .start = startScale,
                               .end = endScale,
                               .duration = duration,
                               .property = Property::LocalScale,
                               .clamp = clamp,
                               .unscaledTime = unscaledTime},
                              std::move(source), std::move(onValueChanged),
                              std::move(finishedCallback), "ScaleTo");
}

}  // namespace

// Waits.

Engine::Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback) {
    // The callback runs inside the routine, so stopping the routine during the wait drops the
    // callback too.
    Engine::WaitForSeconds wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::DelayRealtime(float delayInSeconds, Callback finishedCallback) {
    // Counts real seconds, so a changed time scale does not stretch this wait.
    Engine::WaitForSecondsRealtime wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::WaitFrames(int frames, Callback finishedCallback) {
    // A count of 0 or less waits for nothing and calls back as soon as the routine runs; a count
    // of 3 suspends three times.
    for (int k = 0; k < frames; ++k) {
        Engine::NextFrame next;
        co_await next;
    }
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::WaitForEndOfFrame(Callback finishedCallback) {
    // Resumes at the end of a frame, whereas WaitFrames goes by whole frames.
    Engine::WaitForEndOfFrame wait;
    co_await wait;
    if (finishedCallback) finishedCallback();
}

// Objects.

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin, Vector3 target,
                                       float duration, Type type, VectorCallback onValueChanged,
                                       Callback finishedCallback, bool clamp, bool unscaledTime) {
    // false selects world space. The table type converts to an EaseSource here, which is where the
    // two overloads join.
    return MoveToInternal(false, transform, origin, target, duration, type,
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin, Vector3 target,
                                       float duration, Curve curve, VectorCallback onValueChanged,
                                       Callback finishedCallback, bool clamp, bool unscaledTime) {
    // curve is this function's own parameter, so it is moved on rather than copied again.
    return MoveToInternal(false, transform, origin, target, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Type type,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    // With true, origin and target are relative to the parent. The object's present position is
    // not read, so the first step places it near origin wherever it stood.
    return MoveToInternal(true, transform, origin, target, duration, type,
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Curve curve,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    // Differs from the overload above in the source of the easing alone, so a change to one
    // belongs in the other as well.
    return MoveToInternal(true, transform, origin, target, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::ScaleTo(Engine::Transform& transform, Vector3 startScale,
                                        Vector3 endScale, float duration, Type type,
                                        VectorCallback onValueChanged, Callback finishedCallback,
                                        bool clamp, bool unscaledTime) {
    // An end scale of zero is an ordinary value here: the blend multiplies and adds but does not
    // divide by it.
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
    // Passes the object on, not the transform: RotateToInternal is itself a coroutine, and a
    // reference kept in its frame could dangle by the time it runs.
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
    // true makes the start, the target and the angles sent to onValueChanged all relative to the
    // parent.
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
    // The third argument is a speed, not a duration: a larger number finishes sooner, the reverse
    // of RotateTo.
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
    // V as float picks the scalar Interpolate. Mind the parameter order: finishedCallback comes
    // before the easing here, but after it in LerpVector and LerpColour.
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

Engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, Type type,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    // No transform is involved: the blended vector goes to the callback, which decides what to do
    // with it.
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
    // Alpha is blended together with the colour channels, which LerpAlpha below relies on.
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
    // Both ends share color's red, green and blue, so alpha alone changes; color's own alpha is
    // not used. The callback still gets a whole colour: halfway through a linear fade from 0 to 1
    // it carries alpha 0.5.
    return LerpColour(Color(color.r, color.g, color.b, startAlpha),
                      Color(color.r, color.g, color.b, endAlpha), duration,
                      std::move(valueChangedCallback), std::move(curve),
                      std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpAlpha(Color color, float startAlpha, float endAlpha,
                                          float duration, ColourCallback valueChangedCallback,
                                          Type type, Callback finishedCallback, bool clamp,
                                          bool unscaledTime) {
    // Passing type instead of a curve selects the table overload of LerpColour; the two ends are
    // built as in the overload above.
    return LerpColour(Color(color.r, color.g, color.b, startAlpha),
                      Color(color.r, color.g, color.b, endAlpha), duration,
                      std::move(valueChangedCallback), type, std::move(finishedCallback), clamp,
                      unscaledTime);
}

}  // namespace ZBGameplay
