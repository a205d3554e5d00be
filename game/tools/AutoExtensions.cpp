#include "game/tools/AutoExtensions.h"

#include "core/Utils/CoroutineHelper.h"

#include <utility>

Engine::RoutineHandle AutoExtensions::Start(Engine::Routine routine) {
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    return runner ? runner->Run(std::move(routine)) : Engine::RoutineHandle{};
}

Engine::RoutineHandle AutoExtensions::AutoMoveTo(Engine::Transform& transform,
                                                 Engine::Vector3 origin, Engine::Vector3 target,
                                                 float duration, Type type,
                                                 VectorCallback onValueChanged,
                                                 Callback finishedCallback, bool clamp,
                                                 bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::MoveTo(
        transform, origin, target, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoMoveTo(Engine::Transform& transform,
                                                 Engine::Vector3 origin, Engine::Vector3 target,
                                                 float duration, Curve curve,
                                                 VectorCallback onValueChanged,
                                                 Callback finishedCallback, bool clamp,
                                                 bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::MoveTo(
        transform, origin, target, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoMoveToLocal(Engine::Transform& transform,
                                                      Engine::Vector3 origin,
                                                      Engine::Vector3 target, float duration,
                                                      Type type, VectorCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::MoveToLocal(
        transform, origin, target, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoMoveToLocal(Engine::Transform& transform,
                                                      Engine::Vector3 origin,
                                                      Engine::Vector3 target, float duration,
                                                      Curve curve, VectorCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::MoveToLocal(
        transform, origin, target, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoScaleTo(Engine::Transform& transform,
                                                  Engine::Vector3 startScale,
                                                  Engine::Vector3 endScale, float duration,
                                                  Type type, VectorCallback onValueChanged,
                                                  Callback finishedCallback, bool clamp,
                                                  bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::ScaleTo(
        transform, startScale, endScale, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoScaleTo(Engine::Transform& transform,
                                                  Engine::Vector3 startScale,
                                                  Engine::Vector3 endScale, float duration,
                                                  Curve curve, VectorCallback onValueChanged,
                                                  Callback finishedCallback, bool clamp,
                                                  bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::ScaleTo(
        transform, startScale, endScale, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotate(Engine::Transform& transform,
                                                 Engine::Vector3 targetRot, float rotationSpeed,
                                                 Type type, VectorCallback onValueChanged,
                                                 Callback finishedCallback, bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::Rotate(transform, targetRot, rotationSpeed, type,
                                                    std::move(onValueChanged),
                                                    std::move(finishedCallback), unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotate(Engine::Transform& transform,
                                                 Engine::Vector3 targetRot, float rotationSpeed,
                                                 Curve curve, VectorCallback onValueChanged,
                                                 Callback finishedCallback, bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::Rotate(transform, targetRot, rotationSpeed,
                                                    std::move(curve), std::move(onValueChanged),
                                                    std::move(finishedCallback), unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotateTo(Engine::Transform& transform,
                                                   Engine::Vector3 targetRot, float duration,
                                                   Type type, VectorCallback onValueChanged,
                                                   Callback finishedCallback, bool clamp,
                                                   bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::RotateTo(
        transform, targetRot, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotateTo(Engine::Transform& transform,
                                                   Engine::Vector3 targetRot, float duration,
                                                   Curve curve, VectorCallback onValueChanged,
                                                   Callback finishedCallback, bool clamp,
                                                   bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::RotateTo(
        transform, targetRot, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotateToLocal(Engine::Transform& transform,
                                                        Engine::Vector3 targetRot, float duration,
                                                        Type type, VectorCallback onValueChanged,
                                                        Callback finishedCallback, bool clamp,
                                                        bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::RotateToLocal(
        transform, targetRot, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoRotateToLocal(Engine::Transform& transform,
                                                        Engine::Vector3 targetRot, float duration,
                                                        Curve curve, VectorCallback onValueChanged,
                                                        Callback finishedCallback, bool clamp,
                                                        bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::RotateToLocal(
        transform, targetRot, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::UI::Graphic& graphic,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Type type, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpGraphicColour(
        graphic, startColour, endColour, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::UI::Graphic& graphic,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Curve curve, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpGraphicColour(
        graphic, startColour, endColour, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::SpriteRenderer& sprite,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Type type, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpSpriteColour(
        sprite, startColour, endColour, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::SpriteRenderer& sprite,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Curve curve, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpSpriteColour(
        sprite, startColour, endColour, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::Material& material,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Type type, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpMaterialColour(
        material, startColour, endColour, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::Material& material,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Curve curve, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpMaterialColour(
        material, startColour, endColour, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::Renderer& renderer,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Type type, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpRendererColour(
        renderer, startColour, endColour, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpColourTo(Engine::Renderer& renderer,
                                                       Engine::Color startColour,
                                                       Engine::Color endColour, float duration,
                                                       Curve curve, ColourCallback onValueChanged,
                                                       Callback finishedCallback, bool clamp,
                                                       bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpRendererColour(
        renderer, startColour, endColour, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(
    Engine::UI::Graphic& graphic, float startAlpha, float endAlpha, float duration, Type type,
    FloatCallback onValueChanged, Callback finishedCallback, bool clamp, bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        graphic, startAlpha, endAlpha, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(
    Engine::UI::Graphic& graphic, float startAlpha, float endAlpha, float duration, Curve curve,
    FloatCallback onValueChanged, Callback finishedCallback, bool clamp, bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        graphic, startAlpha, endAlpha, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::Material& material, float startAlpha,
                                                      float endAlpha, float duration, Type type,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        material, startAlpha, endAlpha, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::Material& material, float startAlpha,
                                                      float endAlpha, float duration, Curve curve,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        material, startAlpha, endAlpha, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::Renderer& renderer, float startAlpha,
                                                      float endAlpha, float duration, Type type,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        renderer, startAlpha, endAlpha, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::Renderer& renderer, float startAlpha,
                                                      float endAlpha, float duration, Curve curve,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        renderer, startAlpha, endAlpha, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::UI::CanvasGroup& canvasGroup,
                                                      float startAlpha, float endAlpha,
                                                      float duration, Type type,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        canvasGroup, startAlpha, endAlpha, duration, type, std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpAlphaTo(Engine::UI::CanvasGroup& canvasGroup,
                                                      float startAlpha, float endAlpha,
                                                      float duration, Curve curve,
                                                      FloatCallback onValueChanged,
                                                      Callback finishedCallback, bool clamp,
                                                      bool unscaledTime) {
    return Start(ZBGameplay::CoroutineUtils::LerpAlpha(
        canvasGroup, startAlpha, endAlpha, duration, std::move(curve), std::move(onValueChanged),
        std::move(finishedCallback), clamp, unscaledTime));
}

Engine::RoutineHandle AutoExtensions::AutoLerpTo(float startValue, float endValue, float duration,
                                                 FloatCallback valueChangedCallback,
                                                 Callback finishedCallback, Type type, bool clamp) {
    return Start(ZBGameplay::CoroutineUtils::LerpFloat(
        startValue, endValue, duration, std::move(valueChangedCallback),
        std::move(finishedCallback), type, clamp, false));
}

Engine::RoutineHandle AutoExtensions::AutoLerpTo(float startValue, float endValue, float duration,
                                                 FloatCallback valueChangedCallback,
                                                 Callback finishedCallback, Curve curve,
                                                 bool clamp) {
    return Start(ZBGameplay::CoroutineUtils::LerpFloat(
        startValue, endValue, duration, std::move(valueChangedCallback),
        std::move(finishedCallback), std::move(curve), clamp, false));
}
