/*
 * Builds a separate canvas with a backdrop and one template on it, then runs the template's
 * animators forward before returning, so the next picture taken shows the screen at rest.
 */
#include "app/ReviewCanvas.h"

#include "platform/anim/Animator.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace App {

namespace {

// The core canvas's scaler (Scenes/Boot).
constexpr float REFERENCE_WIDTH = 1080.0f;
constexpr float REFERENCE_HEIGHT = 1920.0f;
constexpr float MATCH_WIDTH_OR_HEIGHT = 0.5f;

// Long enough for any opening state to end and give way to the one it rests in.
constexpr float SETTLE_SECONDS = 3.0f;
constexpr float SETTLE_STEP = 1.0f / 30.0f;

// Advances the animators by direct calls, with no frames running, so the whole wait passes inside
// one call. 3 s in steps of 1/30 s makes about 90 updates for each animator; small steps give a
// state the chance to end and the next one to play.
void Settle(Engine::GameObject& root) {
    for (Engine::Animator* animator : root.GetComponentsInChildren<Engine::Animator>()) {
        for (float t = 0.0f; t < SETTLE_SECONDS; t += SETTLE_STEP)
            animator->Update(SETTLE_STEP);
    }
}

}  // namespace

Engine::GameObject* ReviewCanvas::Show(std::string_view templatePath) {
    using Engine::UI::RectTransform;
    auto* canvas = Engine::GameObject::CreateWithTransform<RectTransform>("ReviewCanvas");
    canvas->transformAs<RectTransform>()->Stretch();
    canvas->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(SORTING_ORDER);
    auto* scaler = canvas->AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetUIScaleMode(Engine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({REFERENCE_WIDTH, REFERENCE_HEIGHT});
    scaler->SetMatchWidthOrHeight(MATCH_WIDTH_OR_HEIGHT);

    // Created before the template, so it comes first among the canvas's children and lies behind
    // what is shown.
    auto* backdrop = Engine::GameObject::CreateWithTransform<RectTransform>("Backdrop", canvas);
    backdrop->transformAs<RectTransform>()->Stretch();
    auto* image = backdrop->AddComponent<Engine::UI::Image>();
    image->SetColor(BACKDROP);

    Engine::GameObject* shown = Engine::Templates::Instantiate(templatePath, canvas);
    if (!shown) {
        Platform::Log::Error("app", "template '{}' could not be shown for review",
                             std::string(templatePath));
        return nullptr;
    }
    // Needs the finished template, so it comes after the null check. The caller gets the
    // template's root, not the canvas that holds it.
    Settle(*shown);
    Platform::Log::Info("app", "reviewing template '{}'", std::string(templatePath));
    return shown;
}

}  // namespace App
