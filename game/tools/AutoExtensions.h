#pragma once

#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/Routine.h"

// One-call tweens: each builds the matching CoroutineUtils routine with the
// arguments as given and starts it on the shared routine runner
// (CoroutineHelper), so it keeps running when the object that asked goes
// away; only the tween's own target ending it stops it early. Each returns
// the routine's handle (empty while the application quits, when the runner
// is gone). Every tween has an easing-type form and a curve form; the timing,
// clamping and callback rules are CoroutineUtils'.
class AutoExtensions {
public:
    using Callback = ZBGameplay::CoroutineUtils::Callback;
    using FloatCallback = ZBGameplay::CoroutineUtils::FloatCallback;
    using VectorCallback = ZBGameplay::CoroutineUtils::VectorCallback;
    using ColourCallback = ZBGameplay::CoroutineUtils::ColourCallback;
    using Curve = ZBGameplay::CoroutineUtils::Curve;
    using Type = ZBGameplay::CoroutineUtils::Type;

    AutoExtensions() = delete;

    // World position.
    static Engine::RoutineHandle AutoMoveTo(Engine::Transform& transform, Engine::Vector3 origin,
                                            Engine::Vector3 target, float duration,
                                            Type type = Type::LINEAR,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {}, bool clamp = true,
                                            bool unscaledTime = false);
    static Engine::RoutineHandle AutoMoveTo(Engine::Transform& transform, Engine::Vector3 origin,
                                            Engine::Vector3 target, float duration, Curve curve,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {}, bool clamp = true,
                                            bool unscaledTime = false);
    // Local position.
    static Engine::RoutineHandle AutoMoveToLocal(Engine::Transform& transform,
                                                 Engine::Vector3 origin, Engine::Vector3 target,
                                                 float duration, Type type = Type::LINEAR,
                                                 VectorCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoMoveToLocal(Engine::Transform& transform,
                                                 Engine::Vector3 origin, Engine::Vector3 target,
                                                 float duration, Curve curve,
                                                 VectorCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    // Local scale.
    static Engine::RoutineHandle AutoScaleTo(Engine::Transform& transform,
                                             Engine::Vector3 startScale, Engine::Vector3 endScale,
                                             float duration, Type type = Type::LINEAR,
                                             VectorCallback onValueChanged = {},
                                             Callback finishedCallback = {}, bool clamp = true,
                                             bool unscaledTime = false);
    static Engine::RoutineHandle AutoScaleTo(Engine::Transform& transform,
                                             Engine::Vector3 startScale, Engine::Vector3 endScale,
                                             float duration, Curve curve,
                                             VectorCallback onValueChanged = {},
                                             Callback finishedCallback = {}, bool clamp = true,
                                             bool unscaledTime = false);
    // World rotation towards the Euler angles targetRot at rotationSpeed
    // shares of the turn a second.
    static Engine::RoutineHandle AutoRotate(Engine::Transform& transform, Engine::Vector3 targetRot,
                                            float rotationSpeed, Type type = Type::LINEAR,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {},
                                            bool unscaledTime = false);
    static Engine::RoutineHandle AutoRotate(Engine::Transform& transform, Engine::Vector3 targetRot,
                                            float rotationSpeed, Curve curve,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {},
                                            bool unscaledTime = false);
    // World rotation to the Euler angles targetRot over duration.
    static Engine::RoutineHandle AutoRotateTo(Engine::Transform& transform,
                                              Engine::Vector3 targetRot, float duration,
                                              Type type = Type::LINEAR,
                                              VectorCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);
    static Engine::RoutineHandle AutoRotateTo(Engine::Transform& transform,
                                              Engine::Vector3 targetRot, float duration,
                                              Curve curve, VectorCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);
    // Local rotation.
    static Engine::RoutineHandle AutoRotateToLocal(Engine::Transform& transform,
                                                   Engine::Vector3 targetRot, float duration,
                                                   Type type = Type::LINEAR,
                                                   VectorCallback onValueChanged = {},
                                                   Callback finishedCallback = {},
                                                   bool clamp = true, bool unscaledTime = false);
    static Engine::RoutineHandle AutoRotateToLocal(Engine::Transform& transform,
                                                   Engine::Vector3 targetRot, float duration,
                                                   Curve curve, VectorCallback onValueChanged = {},
                                                   Callback finishedCallback = {},
                                                   bool clamp = true, bool unscaledTime = false);

    // Colour of a UI graphic, a sprite, a material's main colour, or a
    // renderer's own material instance.
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::UI::Graphic& graphic, Engine::Color startColour, Engine::Color endColour,
        float duration, Type type = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(Engine::UI::Graphic& graphic,
                                                  Engine::Color startColour,
                                                  Engine::Color endColour, float duration,
                                                  Curve curve, ColourCallback onValueChanged = {},
                                                  Callback finishedCallback = {}, bool clamp = true,
                                                  bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::SpriteRenderer& sprite, Engine::Color startColour, Engine::Color endColour,
        float duration, Type type = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(Engine::SpriteRenderer& sprite,
                                                  Engine::Color startColour,
                                                  Engine::Color endColour, float duration,
                                                  Curve curve, ColourCallback onValueChanged = {},
                                                  Callback finishedCallback = {}, bool clamp = true,
                                                  bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::Material& material, Engine::Color startColour, Engine::Color endColour,
        float duration, Type type = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(Engine::Material& material,
                                                  Engine::Color startColour,
                                                  Engine::Color endColour, float duration,
                                                  Curve curve, ColourCallback onValueChanged = {},
                                                  Callback finishedCallback = {}, bool clamp = true,
                                                  bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::Renderer& renderer, Engine::Color startColour, Engine::Color endColour,
        float duration, Type type = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpColourTo(Engine::Renderer& renderer,
                                                  Engine::Color startColour,
                                                  Engine::Color endColour, float duration,
                                                  Curve curve, ColourCallback onValueChanged = {},
                                                  Callback finishedCallback = {}, bool clamp = true,
                                                  bool unscaledTime = false);

    // Alpha of a UI graphic, a material, a renderer's own material instance
    // or a canvas group.
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::Graphic& graphic, float startAlpha,
                                                 float endAlpha, float duration,
                                                 Type type = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::Graphic& graphic, float startAlpha,
                                                 float endAlpha, float duration, Curve curve,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Material& material, float startAlpha,
                                                 float endAlpha, float duration,
                                                 Type type = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Material& material, float startAlpha,
                                                 float endAlpha, float duration, Curve curve,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Renderer& renderer, float startAlpha,
                                                 float endAlpha, float duration,
                                                 Type type = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Renderer& renderer, float startAlpha,
                                                 float endAlpha, float duration, Curve curve,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::CanvasGroup& canvasGroup,
                                                 float startAlpha, float endAlpha, float duration,
                                                 Type type = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::CanvasGroup& canvasGroup,
                                                 float startAlpha, float endAlpha, float duration,
                                                 Curve curve, FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false);

    // A plain float, sent only to valueChangedCallback, in scaled time.
    static Engine::RoutineHandle AutoLerpTo(float startValue, float endValue, float duration,
                                            FloatCallback valueChangedCallback,
                                            Callback finishedCallback = {},
                                            Type type = Type::LINEAR, bool clamp = true);
    static Engine::RoutineHandle AutoLerpTo(float startValue, float endValue, float duration,
                                            FloatCallback valueChangedCallback,
                                            Callback finishedCallback, Curve curve,
                                            bool clamp = true);

private:
    static Engine::RoutineHandle Start(Engine::Routine routine);
};
