#include "gameplay/CoroutineUtils.h"

#include "platform/device/Log.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <cmath>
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
using Ease = std::variant<ZBEase::Type, CoroutineUtils::Curve>;

constexpr const char* LOG = "gameplay";

float FrameDelta(bool unscaledTime) {
    return unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
}

// A zero duration is full progress, so no division by zero reaches a value.
float Progress(float elapsed, float duration, bool clamp) {
    const float t = duration == 0.0f ? 1.0f : elapsed / duration;
    return clamp ? Engine::Mathf::Clamp01(t) : t;
}

float Interpolate(float a, float b, float e, bool clamp) {
    return clamp ? Engine::Mathf::Lerp(a, b, e) : Engine::Mathf::LerpUnclamped(a, b, e);
}
Vector3 Interpolate(const Vector3& a, const Vector3& b, float e, bool clamp) {
    return clamp ? Vector3::Lerp(a, b, e) : Vector3::LerpUnclamped(a, b, e);
}
Color Interpolate(const Color& a, const Color& b, float e, bool clamp) {
    return clamp ? Color::Lerp(a, b, e) : Color::LerpUnclamped(a, b, e);
}

// The object a tween moves, held weakly.
class ObjectTarget {
public:
    ObjectTarget(Engine::Transform& transform, const char* member)
        : m_object(transform.gameObject()), m_member(member) {}

    // The transform, or null (logged) once the object is gone.
    Engine::Transform* Get() const {
        Engine::GameObject* object = m_object.Get();
        if (object) return &object->transform();
        Platform::Log::Warning(LOG, "{}: the object was destroyed; the tween ends unfinished",
                               m_member);
        return nullptr;
    }

private:
    Engine::Ref<Engine::GameObject> m_object;
    const char* m_member;
};

enum class Property { Position, LocalPosition, LocalScale };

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

// The duration loop of the object kinds: each step writes the value and sends
// it; the end writes `end` exactly and calls back.
Engine::Routine ObjectDurationLoop(ObjectTarget target, Property property, Vector3 start,
                                   Vector3 end, float duration, EaseFunction function,
                                   VectorCallback onValueChanged, Callback finishedCallback,
                                   bool clamp, bool unscaledTime) {
    float elapsed = 0.0f;
    while (elapsed <= duration) {
        Engine::Transform* transform = target.Get();
        if (!transform) co_return;
        elapsed += FrameDelta(unscaledTime);
        const float e = function(Progress(elapsed, duration, clamp));
        if (std::isfinite(e)) {
            const Vector3 value = Interpolate(start, end, e, clamp);
            Write(*transform, property, value);
            if (onValueChanged) onValueChanged(value);
        }
        Engine::NextFrame next;
        co_await next;
    }
    Engine::Transform* transform = target.Get();
    if (!transform) co_return;
    Write(*transform, property, end);
    if (finishedCallback) finishedCallback();
}

// The duration loop of the value kinds: the end sends nothing more.
template <class V>
Engine::Routine ValueDurationLoop(V start, V end, float duration, EaseFunction function,
                                  std::function<void(V)> valueChangedCallback,
                                  Callback finishedCallback, bool clamp, bool unscaledTime) {
    float elapsed = 0.0f;
    while (elapsed <= duration) {
        elapsed += FrameDelta(unscaledTime);
        const float e = function(Progress(elapsed, duration, clamp));
        if (std::isfinite(e) && valueChangedCallback)
            valueChangedCallback(Interpolate(start, end, e, clamp));
        Engine::NextFrame next;
        co_await next;
    }
    if (finishedCallback) finishedCallback();
}

Engine::Routine MoveToInternal(bool isLocal, ObjectTarget target, Vector3 origin, Vector3 goal,
                               float duration, EaseFunction function,
                               VectorCallback onValueChanged, Callback finishedCallback,
                               bool clamp, bool unscaledTime) {
    return ObjectDurationLoop(std::move(target),
                              isLocal ? Property::LocalPosition : Property::Position, origin, goal,
                              duration, std::move(function), std::move(onValueChanged),
                              std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine ScaleToInternal(ObjectTarget target, Vector3 startScale, Vector3 endScale,
                                float duration, EaseFunction function,
                                VectorCallback onValueChanged, Callback finishedCallback,
                                bool clamp, bool unscaledTime) {
    return ObjectDurationLoop(std::move(target), Property::LocalScale, startScale, endScale,
                              duration, std::move(function), std::move(onValueChanged),
                              std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine RotateToInternal(bool isLocal, ObjectTarget target, Vector3 targetRot,
                                 float duration, EaseFunction function,
                                 VectorCallback onValueChanged, Callback finishedCallback,
                                 bool clamp, bool unscaledTime) {
    Engine::Transform* transform = target.Get();
    if (!transform) co_return;
    const Quaternion start = isLocal ? transform->localRotation() : transform->rotation();
    const Quaternion end = Quaternion::Euler(targetRot);
    float time = 0.0f;
    while (time < duration) {
        time += FrameDelta(unscaledTime);
        // Limited before easing, as the duration loop does: the last step's
        // progress lies past 1, where the circular easings have no value.
        float t = time / duration;
        if (clamp) t = Engine::Mathf::Clamp01(t);
        const float e = function(t);
        if (std::isfinite(e)) {
            const Quaternion rotation =
                clamp ? Quaternion::Lerp(start, end, e) : Quaternion::LerpUnclamped(start, end, e);
            if (isLocal) {
                transform->SetLocalRotation(rotation);
            } else {
                transform->SetRotation(rotation);
            }
            if (onValueChanged) onValueChanged(rotation.eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        transform = target.Get();
        if (!transform) co_return;
    }
    if (isLocal) {
        transform->SetLocalRotation(end);
    } else {
        transform->SetRotation(end);
    }
    if (finishedCallback) finishedCallback();
}

Engine::Routine RotateInternal(ObjectTarget target, Vector3 targetRot, float rotationSpeed,
                               EaseFunction function, VectorCallback onValueChanged,
                               Callback finishedCallback, bool unscaledTime) {
    Engine::Transform* transform = target.Get();
    if (!transform) co_return;
    const Quaternion from = transform->rotation();
    const Quaternion to = Quaternion::Euler(targetRot);
    float t = 0.0f;
    for (;;) {
        const float e = function(t);
        if (std::isfinite(e)) {
            transform->SetRotation(Quaternion::Slerp(from, to, e));
            if (onValueChanged) onValueChanged(transform->eulerAngles());
        }
        Engine::NextFrame next;
        co_await next;
        transform = target.Get();
        if (!transform) co_return;
        t += FrameDelta(unscaledTime) * rotationSpeed;
        if (t >= 1.0f) break;
    }
    transform->SetRotation(to);
    if (finishedCallback) finishedCallback();
}

// Hand-over: the easing is taken on the routine's first step, then the
// internal routine runs nested, its first step in the same step.
template <class Start>
Engine::Routine HandOver(Ease ease, Start start) {
    EaseFunction function =
        std::visit([](const auto& source) { return ZBEase::GetEase(source); }, ease);
    Engine::Routine inner = start(std::move(function));
    co_await inner;
}

}  // namespace

// Waits.

Engine::Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback) {
    Engine::WaitForSeconds wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::DelayRealtime(float delayInSeconds, Callback finishedCallback) {
    Engine::WaitForSecondsRealtime wait{delayInSeconds};
    co_await wait;
    if (finishedCallback) finishedCallback();
}

Engine::Routine CoroutineUtils::WaitFrames(int frames, Callback finishedCallback) {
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

namespace {

Engine::Routine MoveToMember(bool isLocal, Engine::Transform& transform, Vector3 origin,
                             Vector3 target, float duration, Ease ease,
                             VectorCallback onValueChanged, Callback finishedCallback, bool clamp,
                             bool unscaledTime) {
    return HandOver(std::move(ease),
                    [isLocal, object = ObjectTarget(transform, isLocal ? "MoveToLocal" : "MoveTo"),
                     origin, target, duration, onValueChanged = std::move(onValueChanged),
                     finishedCallback = std::move(finishedCallback), clamp,
                     unscaledTime](EaseFunction function) mutable {
                        return MoveToInternal(isLocal, std::move(object), origin, target, duration,
                                              std::move(function), std::move(onValueChanged),
                                              std::move(finishedCallback), clamp, unscaledTime);
                    });
}

Engine::Routine ScaleToMember(Engine::Transform& transform, Vector3 startScale, Vector3 endScale,
                              float duration, Ease ease, VectorCallback onValueChanged,
                              Callback finishedCallback, bool clamp, bool unscaledTime) {
    return HandOver(std::move(ease),
                    [object = ObjectTarget(transform, "ScaleTo"), startScale, endScale, duration,
                     onValueChanged = std::move(onValueChanged),
                     finishedCallback = std::move(finishedCallback), clamp,
                     unscaledTime](EaseFunction function) mutable {
                        return ScaleToInternal(std::move(object), startScale, endScale, duration,
                                               std::move(function), std::move(onValueChanged),
                                               std::move(finishedCallback), clamp, unscaledTime);
                    });
}

Engine::Routine RotateToMember(bool isLocal, Engine::Transform& transform, Vector3 targetRot,
                               float duration, Ease ease, VectorCallback onValueChanged,
                               Callback finishedCallback, bool clamp, bool unscaledTime) {
    return HandOver(
        std::move(ease),
        [isLocal, object = ObjectTarget(transform, isLocal ? "RotateToLocal" : "RotateTo"),
         targetRot, duration, onValueChanged = std::move(onValueChanged),
         finishedCallback = std::move(finishedCallback), clamp,
         unscaledTime](EaseFunction function) mutable {
            return RotateToInternal(isLocal, std::move(object), targetRot, duration,
                                    std::move(function), std::move(onValueChanged),
                                    std::move(finishedCallback), clamp, unscaledTime);
        });
}

Engine::Routine RotateMember(Engine::Transform& transform, Vector3 targetRot, float rotationSpeed,
                             Ease ease, VectorCallback onValueChanged, Callback finishedCallback,
                             bool unscaledTime) {
    return HandOver(std::move(ease),
                    [object = ObjectTarget(transform, "Rotate"), targetRot, rotationSpeed,
                     onValueChanged = std::move(onValueChanged),
                     finishedCallback = std::move(finishedCallback),
                     unscaledTime](EaseFunction function) mutable {
                        return RotateInternal(std::move(object), targetRot, rotationSpeed,
                                              std::move(function), std::move(onValueChanged),
                                              std::move(finishedCallback), unscaledTime);
                    });
}

template <class V>
Engine::Routine LerpMember(V start, V end, float duration, Ease ease,
                           std::function<void(V)> valueChangedCallback, Callback finishedCallback,
                           bool clamp, bool unscaledTime) {
    return HandOver(std::move(ease),
                    [start, end, duration, valueChangedCallback = std::move(valueChangedCallback),
                     finishedCallback = std::move(finishedCallback), clamp,
                     unscaledTime](EaseFunction function) mutable {
                        return ValueDurationLoop<V>(start, end, duration, std::move(function),
                                                    std::move(valueChangedCallback),
                                                    std::move(finishedCallback), clamp,
                                                    unscaledTime);
                    });
}

}  // namespace

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin,
                                       Vector3 target, float duration, Type type,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool clamp, bool unscaledTime) {
    return MoveToMember(false, transform, origin, target, duration, type,
                        std::move(onValueChanged), std::move(finishedCallback), clamp,
                        unscaledTime);
}

Engine::Routine CoroutineUtils::MoveTo(Engine::Transform& transform, Vector3 origin,
                                       Vector3 target, float duration, Curve curve,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool clamp, bool unscaledTime) {
    return MoveToMember(false, transform, origin, target, duration, std::move(curve),
                        std::move(onValueChanged), std::move(finishedCallback), clamp,
                        unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Type type,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    return MoveToMember(true, transform, origin, target, duration, type, std::move(onValueChanged),
                        std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::MoveToLocal(Engine::Transform& transform, Vector3 origin,
                                            Vector3 target, float duration, Curve curve,
                                            VectorCallback onValueChanged,
                                            Callback finishedCallback, bool clamp,
                                            bool unscaledTime) {
    return MoveToMember(true, transform, origin, target, duration, std::move(curve),
                        std::move(onValueChanged), std::move(finishedCallback), clamp,
                        unscaledTime);
}

Engine::Routine CoroutineUtils::ScaleTo(Engine::Transform& transform, Vector3 startScale,
                                        Vector3 endScale, float duration, Type type,
                                        VectorCallback onValueChanged, Callback finishedCallback,
                                        bool clamp, bool unscaledTime) {
    return ScaleToMember(transform, startScale, endScale, duration, type,
                         std::move(onValueChanged), std::move(finishedCallback), clamp,
                         unscaledTime);
}

Engine::Routine CoroutineUtils::ScaleTo(Engine::Transform& transform, Vector3 startScale,
                                        Vector3 endScale, float duration, Curve curve,
                                        VectorCallback onValueChanged, Callback finishedCallback,
                                        bool clamp, bool unscaledTime) {
    return ScaleToMember(transform, startScale, endScale, duration, std::move(curve),
                         std::move(onValueChanged), std::move(finishedCallback), clamp,
                         unscaledTime);
}

Engine::Routine CoroutineUtils::RotateTo(Engine::Transform& transform, Vector3 targetRot,
                                         float duration, Type type, VectorCallback onValueChanged,
                                         Callback finishedCallback, bool clamp,
                                         bool unscaledTime) {
    return RotateToMember(false, transform, targetRot, duration, type, std::move(onValueChanged),
                          std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::RotateTo(Engine::Transform& transform, Vector3 targetRot,
                                         float duration, Curve curve,
                                         VectorCallback onValueChanged, Callback finishedCallback,
                                         bool clamp, bool unscaledTime) {
    return RotateToMember(false, transform, targetRot, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::RotateToLocal(Engine::Transform& transform, Vector3 targetRot,
                                              float duration, Type type,
                                              VectorCallback onValueChanged,
                                              Callback finishedCallback, bool clamp,
                                              bool unscaledTime) {
    return RotateToMember(true, transform, targetRot, duration, type, std::move(onValueChanged),
                          std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::RotateToLocal(Engine::Transform& transform, Vector3 targetRot,
                                              float duration, Curve curve,
                                              VectorCallback onValueChanged,
                                              Callback finishedCallback, bool clamp,
                                              bool unscaledTime) {
    return RotateToMember(true, transform, targetRot, duration, std::move(curve),
                          std::move(onValueChanged), std::move(finishedCallback), clamp,
                          unscaledTime);
}

Engine::Routine CoroutineUtils::Rotate(Engine::Transform& transform, Vector3 targetRot,
                                       float rotationSpeed, Type type,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool unscaledTime) {
    return RotateMember(transform, targetRot, rotationSpeed, type, std::move(onValueChanged),
                        std::move(finishedCallback), unscaledTime);
}

Engine::Routine CoroutineUtils::Rotate(Engine::Transform& transform, Vector3 targetRot,
                                       float rotationSpeed, Curve curve,
                                       VectorCallback onValueChanged, Callback finishedCallback,
                                       bool unscaledTime) {
    return RotateMember(transform, targetRot, rotationSpeed, std::move(curve),
                        std::move(onValueChanged), std::move(finishedCallback), unscaledTime);
}

// Values.

Engine::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                          FloatCallback valueChangedCallback,
                                          Callback finishedCallback, Type type, bool clamp,
                                          bool unscaledTime) {
    return LerpMember<float>(startValue, endValue, duration, type, std::move(valueChangedCallback),
                             std::move(finishedCallback), clamp, unscaledTime);
}

Engine::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                          FloatCallback valueChangedCallback,
                                          Callback finishedCallback, Curve curve, bool clamp,
                                          bool unscaledTime) {
    return LerpMember<float>(startValue, endValue, duration, std::move(curve),
                             std::move(valueChangedCallback), std::move(finishedCallback), clamp,
                             unscaledTime);
}

Engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, Type type,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return LerpMember<Vector3>(startValue, endValue, duration, type,
                               std::move(valueChangedCallback), std::move(finishedCallback), clamp,
                               unscaledTime);
}

Engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, Curve curve,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return LerpMember<Vector3>(startValue, endValue, duration, std::move(curve),
                               std::move(valueChangedCallback), std::move(finishedCallback), clamp,
                               unscaledTime);
}

Engine::Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                           ColourCallback valueChangedCallback, Type type,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return LerpMember<Color>(startColour, endColour, duration, type,
                             std::move(valueChangedCallback), std::move(finishedCallback), clamp,
                             unscaledTime);
}

Engine::Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                           ColourCallback valueChangedCallback, Curve curve,
                                           Callback finishedCallback, bool clamp,
                                           bool unscaledTime) {
    return LerpMember<Color>(startColour, endColour, duration, std::move(curve),
                             std::move(valueChangedCallback), std::move(finishedCallback), clamp,
                             unscaledTime);
}

Engine::Routine CoroutineUtils::LerpAlpha(Color color, float startAlpha, float endAlpha,
                                          float duration, ColourCallback valueChangedCallback,
                                          Curve curve, Callback finishedCallback, bool clamp,
                                          bool unscaledTime) {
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

}  // namespace ZBGameplay
