#pragma once

#include "gameplay/motion/ZBEase.h"
#include "platform/engine/Color.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <memory>

namespace Engine {
class AnimationCurve;
class Material;
class Renderer;
class SpriteRenderer;
class Transform;
namespace UI {
class CanvasGroup;
class Graphic;
}  // namespace UI
}  // namespace Engine

namespace ZBGameplay {

// Frame-stepped waits and tweens. Each member only builds a routine; the
// caller starts it (Component::StartRoutine, or the shared runner), its first
// step runs at once and one step follows per frame. A stopped routine applies
// nothing more and never calls its finished callback.
//
// Tweens read the scaled frame delta, or the unscaled one with unscaledTime,
// so a scaled tween stands still at time scale 0. With clamp the progress and
// the eased value are limited to 0..1 (overshooting easings are cut at the end
// values); without it they are not, and an eased value that is not a finite
// number is skipped rather than written or sent. A zero duration counts as
// full progress. The end is found one step after progress first passes the
// duration: the object kinds then write the exact end value, then the finished
// callback runs.
//
// An object's transform is held weakly, and so are a graphic, a sprite
// renderer, a material and a canvas group: once the target is destroyed the
// tween ends at its next step, logged, without writing or calling back.
//
// Every tween comes with an easing type or with a curve (ZBEase::GetEase,
// looked up once per tween; a curve is held shared, so its edits show). The
// curve forms take the curve without a default, so a call that leaves the
// easing out picks the type form. Arguments are taken by value: a routine
// outlives the call that built it. Each tween is one routine (plus one small
// block for its callbacks or curve when it has any).
class CoroutineUtils {
public:
    using Callback = std::function<void()>;
    using FloatCallback = std::function<void(float)>;
    using VectorCallback = std::function<void(Engine::Vector3)>;
    using ColourCallback = std::function<void(Engine::Color)>;
    using Curve = std::shared_ptr<const Engine::AnimationCurve>;
    using Type = ZBEase::Type;

    CoroutineUtils() = delete;

    // Waits.
    static Engine::Routine Delay(float delayInSeconds, Callback finishedCallback);
    static Engine::Routine DelayRealtime(float delayInSeconds, Callback finishedCallback);
    // Calls back after that many frames (at once, on the first step, for 0 or less).
    static Engine::Routine WaitFrames(int frames, Callback finishedCallback);
    static Engine::Routine WaitForEndOfFrame(Callback finishedCallback);

    // World position from origin to target.
    static Engine::Routine MoveTo(Engine::Transform& transform, Engine::Vector3 origin,
                                  Engine::Vector3 target, float duration, Type type = Type::LINEAR,
                                  VectorCallback onValueChanged = {},
                                  Callback finishedCallback = {}, bool clamp = true,
                                  bool unscaledTime = false);
    static Engine::Routine MoveTo(Engine::Transform& transform, Engine::Vector3 origin,
                                  Engine::Vector3 target, float duration, Curve curve,
                                  VectorCallback onValueChanged = {},
                                  Callback finishedCallback = {}, bool clamp = true,
                                  bool unscaledTime = false);
    // Local position.
    static Engine::Routine MoveToLocal(Engine::Transform& transform, Engine::Vector3 origin,
                                       Engine::Vector3 target, float duration,
                                       Type type = Type::LINEAR, VectorCallback onValueChanged = {},
                                       Callback finishedCallback = {}, bool clamp = true,
                                       bool unscaledTime = false);
    static Engine::Routine MoveToLocal(Engine::Transform& transform, Engine::Vector3 origin,
                                       Engine::Vector3 target, float duration, Curve curve,
                                       VectorCallback onValueChanged = {},
                                       Callback finishedCallback = {}, bool clamp = true,
                                       bool unscaledTime = false);
    // Local scale.
    static Engine::Routine ScaleTo(Engine::Transform& transform, Engine::Vector3 startScale,
                                   Engine::Vector3 endScale, float duration,
                                   Type type = Type::LINEAR, VectorCallback onValueChanged = {},
                                   Callback finishedCallback = {}, bool clamp = true,
                                   bool unscaledTime = false);
    static Engine::Routine ScaleTo(Engine::Transform& transform, Engine::Vector3 startScale,
                                   Engine::Vector3 endScale, float duration, Curve curve,
                                   VectorCallback onValueChanged = {},
                                   Callback finishedCallback = {}, bool clamp = true,
                                   bool unscaledTime = false);
    // World rotation from the one it has on the first step to the Euler angles
    // targetRot (normalised quaternion interpolation); onValueChanged gets the
    // Euler angles written.
    static Engine::Routine RotateTo(Engine::Transform& transform, Engine::Vector3 targetRot,
                                    float duration, Type type = Type::LINEAR,
                                    VectorCallback onValueChanged = {},
                                    Callback finishedCallback = {}, bool clamp = true,
                                    bool unscaledTime = false);
    static Engine::Routine RotateTo(Engine::Transform& transform, Engine::Vector3 targetRot,
                                    float duration, Curve curve, VectorCallback onValueChanged = {},
                                    Callback finishedCallback = {}, bool clamp = true,
                                    bool unscaledTime = false);
    // Local rotation.
    static Engine::Routine RotateToLocal(Engine::Transform& transform, Engine::Vector3 targetRot,
                                         float duration, Type type = Type::LINEAR,
                                         VectorCallback onValueChanged = {},
                                         Callback finishedCallback = {}, bool clamp = true,
                                         bool unscaledTime = false);
    static Engine::Routine RotateToLocal(Engine::Transform& transform, Engine::Vector3 targetRot,
                                         float duration, Curve curve,
                                         VectorCallback onValueChanged = {},
                                         Callback finishedCallback = {}, bool clamp = true,
                                         bool unscaledTime = false);
    // World rotation by share of the turn per second (spherical interpolation):
    // the turn takes 1 / rotationSpeed seconds whatever its angle.
    // onValueChanged gets the world Euler angles read back from the object.
    static Engine::Routine Rotate(Engine::Transform& transform, Engine::Vector3 targetRot,
                                  float rotationSpeed, Type type = Type::LINEAR,
                                  VectorCallback onValueChanged = {},
                                  Callback finishedCallback = {}, bool unscaledTime = false);
    static Engine::Routine Rotate(Engine::Transform& transform, Engine::Vector3 targetRot,
                                  float rotationSpeed, Curve curve,
                                  VectorCallback onValueChanged = {},
                                  Callback finishedCallback = {}, bool unscaledTime = false);

    // Plain values, sent only to the callback. Mind the orders: LerpFloat takes
    // finishedCallback before the easing, LerpVector and LerpColour after it.
    // With clamp off the last value sent may lie past endValue: the end step
    // sends nothing more.
    static Engine::Routine LerpFloat(float startValue, float endValue, float duration,
                                     FloatCallback valueChangedCallback,
                                     Callback finishedCallback = {}, Type type = Type::LINEAR,
                                     bool clamp = true, bool unscaledTime = false);
    static Engine::Routine LerpFloat(float startValue, float endValue, float duration,
                                     FloatCallback valueChangedCallback, Callback finishedCallback,
                                     Curve curve, bool clamp = true, bool unscaledTime = false);
    static Engine::Routine LerpVector(Engine::Vector3 startValue, Engine::Vector3 endValue,
                                      float duration, VectorCallback valueChangedCallback,
                                      Type type = Type::LINEAR, Callback finishedCallback = {},
                                      bool clamp = true, bool unscaledTime = false);
    static Engine::Routine LerpVector(Engine::Vector3 startValue, Engine::Vector3 endValue,
                                      float duration, VectorCallback valueChangedCallback,
                                      Curve curve, Callback finishedCallback = {},
                                      bool clamp = true, bool unscaledTime = false);
    static Engine::Routine LerpColour(Engine::Color startColour, Engine::Color endColour,
                                      float duration, ColourCallback valueChangedCallback,
                                      Type type = Type::LINEAR, Callback finishedCallback = {},
                                      bool clamp = true, bool unscaledTime = false);
    static Engine::Routine LerpColour(Engine::Color startColour, Engine::Color endColour,
                                      float duration, ColourCallback valueChangedCallback,
                                      Curve curve, Callback finishedCallback = {},
                                      bool clamp = true, bool unscaledTime = false);
    // LerpColour from (r, g, b, startAlpha) to (r, g, b, endAlpha) of `color`.
    static Engine::Routine LerpAlpha(Engine::Color color, float startAlpha, float endAlpha,
                                     float duration, ColourCallback valueChangedCallback,
                                     Curve curve, Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::Color color, float startAlpha, float endAlpha,
                                     float duration, ColourCallback valueChangedCallback,
                                     Type type = Type::LINEAR, Callback finishedCallback = {},
                                     bool clamp = true, bool unscaledTime = false);

    // Colour targets: each step sets the target's colour, then sends it.
    static Engine::Routine LerpGraphicColour(Engine::UI::Graphic& graphic,
                                             Engine::Color startColour, Engine::Color endColour,
                                             float duration, Type type = Type::LINEAR,
                                             ColourCallback onValueChanged = {},
                                             Callback finishedCallback = {}, bool clamp = true,
                                             bool unscaledTime = false);
    static Engine::Routine LerpGraphicColour(Engine::UI::Graphic& graphic,
                                             Engine::Color startColour, Engine::Color endColour,
                                             float duration, Curve curve,
                                             ColourCallback onValueChanged = {},
                                             Callback finishedCallback = {}, bool clamp = true,
                                             bool unscaledTime = false);
    static Engine::Routine LerpSpriteColour(Engine::SpriteRenderer& sprite,
                                            Engine::Color startColour, Engine::Color endColour,
                                            float duration, Type type = Type::LINEAR,
                                            ColourCallback onValueChanged = {},
                                            Callback finishedCallback = {}, bool clamp = true,
                                            bool unscaledTime = false);
    static Engine::Routine LerpSpriteColour(Engine::SpriteRenderer& sprite,
                                            Engine::Color startColour, Engine::Color endColour,
                                            float duration, Curve curve,
                                            ColourCallback onValueChanged = {},
                                            Callback finishedCallback = {}, bool clamp = true,
                                            bool unscaledTime = false);
    // The material's main colour.
    static Engine::Routine LerpMaterialColour(Engine::Material& material, Engine::Color startColour,
                                              Engine::Color endColour, float duration,
                                              Type type = Type::LINEAR,
                                              ColourCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);
    static Engine::Routine LerpMaterialColour(Engine::Material& material, Engine::Color startColour,
                                              Engine::Color endColour, float duration, Curve curve,
                                              ColourCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);
    // LerpMaterialColour on the renderer's own material instance, made (when
    // it has none yet) by this call. The type form has no default easing.
    static Engine::Routine LerpRendererColour(Engine::Renderer& renderer, Engine::Color startColour,
                                              Engine::Color endColour, float duration, Type type,
                                              ColourCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);
    static Engine::Routine LerpRendererColour(Engine::Renderer& renderer, Engine::Color startColour,
                                              Engine::Color endColour, float duration, Curve curve,
                                              ColourCallback onValueChanged = {},
                                              Callback finishedCallback = {}, bool clamp = true,
                                              bool unscaledTime = false);

    // Alpha targets: the red, green and blue are the target's when the member
    // is called (not when the routine starts); each step sets the whole
    // colour, then sends the alpha. The renderer form works on its own
    // material instance, made by this call when it has none yet.
    static Engine::Routine LerpAlpha(Engine::UI::Graphic& graphic, float startAlpha, float endAlpha,
                                     float duration, Type type = Type::LINEAR,
                                     FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::UI::Graphic& graphic, float startAlpha, float endAlpha,
                                     float duration, Curve curve, FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::Material& material, float startAlpha, float endAlpha,
                                     float duration, Type type = Type::LINEAR,
                                     FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::Material& material, float startAlpha, float endAlpha,
                                     float duration, Curve curve, FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::Renderer& renderer, float startAlpha, float endAlpha,
                                     float duration, Type type = Type::LINEAR,
                                     FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::Renderer& renderer, float startAlpha, float endAlpha,
                                     float duration, Curve curve, FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    // A float tween of the group's alpha (which the group keeps within 0..1).
    static Engine::Routine LerpAlpha(Engine::UI::CanvasGroup& canvasGroup, float startAlpha,
                                     float endAlpha, float duration, Type type = Type::LINEAR,
                                     FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
    static Engine::Routine LerpAlpha(Engine::UI::CanvasGroup& canvasGroup, float startAlpha,
                                     float endAlpha, float duration, Curve curve,
                                     FloatCallback onValueChanged = {},
                                     Callback finishedCallback = {}, bool clamp = true,
                                     bool unscaledTime = false);
};

}  // namespace ZBGameplay
