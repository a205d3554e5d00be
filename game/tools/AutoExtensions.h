/*
 * Starts tweens with a single static call. E is deduced from the easing argument, and the body
 * moves the easing and callbacks into a CoroutineUtils routine that goes through the private Start
 * to the shared runner. Where a name has several overloads, the target's type picks one. Nothing
 * is stored here and no tween knows of another, so two started on the same property run side by
 * side and both write it. Callbacks can run after the object that asked is gone, so one that
 * captures that object must check that it still exists.
 */
#pragma once

#include "gameplay/motion/CoroutineUtils.h"
#include "platform/engine/Routine.h"

#include <concepts>
#include <utility>

// One-call tweens: each builds the matching CoroutineUtils routine with the
// arguments as given and starts it on the shared routine runner
// (CoroutineHelper), so it keeps running when the object that asked goes
// away; only the tween's own target ending it stops it early. Each returns
// the routine's handle (empty while the application quits, when the runner
// is gone). Every tween takes its easing as a type (LINEAR when left out) or
// as a curve, and passes it on as it came, so CoroutineUtils picks its type
// or curve form; the timing, clamping and callback rules are CoroutineUtils'.
class AutoExtensions {
public:
    using Callback = ZBGameplay::CoroutineUtils::Callback;
    using FloatCallback = ZBGameplay::CoroutineUtils::FloatCallback;
    using VectorCallback = ZBGameplay::CoroutineUtils::VectorCallback;
    using ColourCallback = ZBGameplay::CoroutineUtils::ColourCallback;
    using Curve = ZBGameplay::CoroutineUtils::Curve;
    using Type = ZBGameplay::CoroutineUtils::Type;

    // What a tween's easing argument may be: an easing type, or a curve
    // (any shared pointer that converts to Curve, null included).
    template <class E>
    static constexpr bool IS_EASING = std::same_as<E, Type> || std::convertible_to<E, Curve>;

    // There is nothing to construct: the class only groups static functions and keeps Start
    // private to them.
    AutoExtensions() = delete;

    // World position.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoMoveTo(Engine::Transform& transform, Engine::Vector3 origin,
                                            Engine::Vector3 target, float duration,
                                            E easing = Type::LINEAR,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {}, bool clamp = true,
                                            bool unscaledTime = false) {
        // E is taken by value, so deduction drops const and references, and a const Type variable
        // still meets same_as. Braces alone give nothing to deduce, so E falls back to Type. The
        // origin is passed on as given; the transform's present position is not read here.
        return Start(ZBGameplay::CoroutineUtils::MoveTo(
            transform, origin, target, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // Local position.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoMoveToLocal(Engine::Transform& transform,
                                                 Engine::Vector3 origin, Engine::Vector3 target,
                                                 float duration, E easing = Type::LINEAR,
                                                 VectorCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false) {
        // Both ends are relative to the parent, so the same vectors trace a different path from
        // AutoMoveTo's under a moved parent: with an unturned, unscaled parent at x = 10, local x
        // = 2 is world x = 12.
        return Start(ZBGameplay::CoroutineUtils::MoveToLocal(
            transform, origin, target, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // Local scale.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoScaleTo(Engine::Transform& transform,
                                             Engine::Vector3 startScale, Engine::Vector3 endScale,
                                             float duration, E easing = Type::LINEAR,
                                             VectorCallback onValueChanged = {},
                                             Callback finishedCallback = {}, bool clamp = true,
                                             bool unscaledTime = false) {
        // Two bools end the list, clamp and then unscaledTime, and swapping them compiles without
        // complaint. To change unscaledTime a caller must also write out the easing, both
        // callbacks and clamp before it.
        return Start(ZBGameplay::CoroutineUtils::ScaleTo(
            transform, startScale, endScale, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // World rotation towards the Euler angles targetRot at rotationSpeed
    // shares of the turn a second.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoRotate(Engine::Transform& transform, Engine::Vector3 targetRot,
                                            float rotationSpeed, E easing = Type::LINEAR,
                                            VectorCallback onValueChanged = {},
                                            Callback finishedCallback = {},
                                            bool unscaledTime = false) {
        // rotationSpeed is a rate where AutoRotateTo takes a time: 0.5 here means half the turn a
        // second, so about two seconds in all, while 0.5 there means half a second. There is no
        // clamp either, so the first bool after the callbacks is unscaledTime here but clamp in
        // AutoRotateTo.
        return Start(ZBGameplay::CoroutineUtils::Rotate(
            transform, targetRot, rotationSpeed, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), unscaledTime));
    }
    // World rotation to the Euler angles targetRot over duration.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoRotateTo(Engine::Transform& transform,
                                              Engine::Vector3 targetRot, float duration,
                                              E easing = Type::LINEAR,
                                              VectorCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false) {
        // Only the end is passed on, unlike the moves and scales, which take both ends; a call
        // cannot name a starting rotation.
        return Start(ZBGameplay::CoroutineUtils::RotateTo(
            transform, targetRot, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // Local rotation.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoRotateToLocal(Engine::Transform& transform,
                                                   Engine::Vector3 targetRot, float duration,
                                                   E easing = Type::LINEAR,
                                                   VectorCallback onValueChanged = {},
                                                   Callback finishedCallback = {},
                                                   bool clamp = true, bool unscaledTime = false) {
        // The arguments match AutoRotateTo's, so putting one name for the other compiles but
        // changes the space of the angles: under a parent turned 90 degrees about y, local (0, 0,
        // 0) is world (0, 90, 0).
        return Start(ZBGameplay::CoroutineUtils::RotateToLocal(
            transform, targetRot, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }

    // Colour of a UI graphic, a sprite, a material's main colour, or a
    // renderer's own material instance.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::UI::Graphic& graphic, Engine::Color startColour, Engine::Color endColour,
        float duration, E easing = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false) {
        // CoroutineUtils has a separately named routine for each colour target, while its alpha
        // routines share the name LerpAlpha; the overloads here hide that difference from callers.
        return Start(ZBGameplay::CoroutineUtils::LerpGraphicColour(
            graphic, startColour, endColour, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // The type of the first argument alone tells these colour overloads apart. It is a reference,
    // so a caller that holds a pointer or a Ref must check it for null and dereference it first.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::SpriteRenderer& sprite, Engine::Color startColour, Engine::Color endColour,
        float duration, E easing = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false) {
        // Both colours were copied in with the call, so changing the caller's variables later does
        // not bend the tween.
        return Start(ZBGameplay::CoroutineUtils::LerpSpriteColour(
            sprite, startColour, endColour, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // The material object itself is passed on, not a copy, so whatever else is drawn with that
    // same object takes the colour too.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::Material& material, Engine::Color startColour, Engine::Color endColour,
        float duration, E easing = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false) {
        return Start(ZBGameplay::CoroutineUtils::LerpMaterialColour(
            material, startColour, endColour, duration, std::move(easing),
            std::move(onValueChanged), std::move(finishedCallback), clamp, unscaledTime));
    }
    // Here the renderer's own instance changes, so this is the overload for recolouring one object
    // without touching others that share its material.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpColourTo(
        Engine::Renderer& renderer, Engine::Color startColour, Engine::Color endColour,
        float duration, E easing = Type::LINEAR, ColourCallback onValueChanged = {},
        Callback finishedCallback = {}, bool clamp = true, bool unscaledTime = false) {
        return Start(ZBGameplay::CoroutineUtils::LerpRendererColour(
            renderer, startColour, endColour, duration, std::move(easing),
            std::move(onValueChanged), std::move(finishedCallback), clamp, unscaledTime));
    }

    // Alpha of a UI graphic, a material, a renderer's own material instance
    // or a canvas group.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::Graphic& graphic, float startAlpha,
                                                 float endAlpha, float duration,
                                                 E easing = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false) {
        // The value callback gets a float, not a colour, since a single channel changes: a fade in
        // runs from startAlpha 0 to endAlpha 1, a fade out from 1 to 0.
        return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
            graphic, startAlpha, endAlpha, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Material& material, float startAlpha,
                                                 float endAlpha, float duration,
                                                 E easing = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false) {
        // The two alphas stand right before duration and are floats like it, so a mixed-up order
        // compiles: 1, 0, 0.3 fades out in 0.3 seconds, while 0.3, 1, 0 asks for a tween of no
        // length.
        return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
            material, startAlpha, endAlpha, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // No alpha overload names SpriteRenderer, though the colour tweens have one; a sprite can be
    // faded through AutoLerpColourTo with two colours that differ only in alpha.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::Renderer& renderer, float startAlpha,
                                                 float endAlpha, float duration,
                                                 E easing = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false) {
        return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
            renderer, startAlpha, endAlpha, duration, std::move(easing), std::move(onValueChanged),
            std::move(finishedCallback), clamp, unscaledTime));
    }
    // A canvas group has one alpha for the whole group, so a single tween does what the graphic
    // overload would need a call per graphic for.
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpAlphaTo(Engine::UI::CanvasGroup& canvasGroup,
                                                 float startAlpha, float endAlpha, float duration,
                                                 E easing = Type::LINEAR,
                                                 FloatCallback onValueChanged = {},
                                                 Callback finishedCallback = {}, bool clamp = true,
                                                 bool unscaledTime = false) {
        return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
            canvasGroup, startAlpha, endAlpha, duration, std::move(easing),
            std::move(onValueChanged), std::move(finishedCallback), clamp, unscaledTime));
    }

    // A plain float, sent only to valueChangedCallback, in scaled time. A
    // curve comes after finishedCallback, so it needs one (empty will do).
    template <class E = Type>
    requires IS_EASING<E>
    static Engine::RoutineHandle AutoLerpTo(float startValue, float endValue, float duration,
                                            FloatCallback valueChangedCallback,
                                            Callback finishedCallback = {}, E easing = Type::LINEAR,
                                            bool clamp = true) {
        // Easing follows the callbacks here, while the other tweens put it before them. From 0 to
        // 10 over 2 seconds with LINEAR, the callback gets 5 after one second. The last false
        // keeps the tween on scaled time, so it stands still while the time scale is 0.
        return Start(ZBGameplay::CoroutineUtils::LerpFloat(
            startValue, endValue, duration, std::move(valueChangedCallback),
            std::move(finishedCallback), std::move(easing), clamp, false));
    }

private:
    // Not a template, so its body can live in the .cpp and code that includes this header need not
    // know CoroutineHelper. It takes the routine by value and moves it on to the runner.
    static Engine::RoutineHandle Start(Engine::Routine routine);
};
