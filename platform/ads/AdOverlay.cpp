/*
 * Builds the screens of the scripted ad SDK out of engine UI objects: a full-screen ad with a
 * countdown and close button, and a banner strip. ShowFullScreen wires the buttons to the SDK, so
 * a press on the creative reports a click, and closing reports whether the countdown had ended.
 * The overlay holds one full-screen ad and one banner at most, and showing a new one destroys the
 * one before.
 */
#include "platform/ads/AdOverlay.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Platform::Ads {

namespace {

using Engine::GameObject;
using Engine::UI::RectTransform;

// The pivot is the centre, so `at` is the offset from the anchor to the middle of the rectangle,
// not to a corner.
GameObject* MakeRect(const std::string& name, GameObject* parent, Engine::Vector2 anchorMin,
                     Engine::Vector2 anchorMax, Engine::Vector2 size, Engine::Vector2 at) {
    auto* g = GameObject::CreateWithTransform<RectTransform>(name, parent);
    auto* rt = g->transformAs<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    return g;
}

Engine::UI::Text* MakeLabel(GameObject* on, const std::string& text, int size) {
    auto* label = on->AddComponent<Engine::UI::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(Engine::UI::TextAnchor::MiddleCenter);
    label->SetColor(Engine::Color::white());
    // Labels lie over buttons such as the close button, so they must not catch the press
    // themselves.
    label->SetRaycastTarget(false);
    return label;
}

GameObject* MakeCanvas(const std::string& name, int order) {
    auto* g = GameObject::CreateWithTransform<RectTransform>(name);
    g->transformAs<RectTransform>()->Stretch();
    g->AddComponent<Engine::UI::Canvas>()->SetSortingOrder(order);
    // The canvas outlives scene changes, so whoever makes one has to destroy it; AdOverlay's
    // destructor does so for what it still holds.
    GameObject::DontDestroyOnLoad(g);
    return g;
}

// Counts the creative down on the unscaled clock and then offers the close button.
class AdOverlayCountdown final : public Engine::Component {
public:
    // Null once the ad has been closed.
    ScriptedAdMediationSdk* sdk = nullptr;
    bool rewarded = false;
    double remaining = 0.0;
    Engine::UI::Text* countdown = nullptr;
    GameObject* close = nullptr;

    void OnUpdate() override {
        // Unscaled time keeps the countdown going when the game's time scale is 0. The clamp holds
        // it at exactly 0, which Refresh and Close take as finished.
        remaining = std::max(0.0, remaining - Engine::Time::unscaledDeltaTime());
        Refresh();
    }
    void Refresh() {
        const bool done = remaining <= 0.0;
        // Rounded up, so 4.2 seconds left reads 5 and the number disappears at 0 instead of
        // showing "0".
        countdown->SetText(done ? "" : std::to_string(static_cast<int>(std::ceil(remaining))));
        // A rewarded ad may be closed early (skipped); an interstitial only once counted down.
        close->SetActive(done || rewarded);
    }
    void Close() {
        if (!sdk) return;
        auto* held = sdk;
        // Cleared before the SDK is told, so a second press, or a Close from inside
        // PresenterClosed, returns at the check above.
        sdk = nullptr;
        GameObject::Destroy(&gameObject());
        // True when the countdown ran out, false when a rewarded ad was skipped early.
        held->PresenterClosed(remaining <= 0.0);
    }
};

}  // namespace

AdOverlay::~AdOverlay() {
    if (auto* g = m_fullScreen.Get()) GameObject::Destroy(g);
    if (auto* g = m_banner.Get()) GameObject::Destroy(g);
}

GameObject* AdOverlay::FullScreen() const {
    return m_fullScreen.Get();
}
GameObject* AdOverlay::Banner() const {
    return m_banner.Get();
}
// m_close is not reset when an ad goes, so the full-screen root decides whether there is a button
// to return.
GameObject* AdOverlay::CloseButton() const {
    return m_fullScreen.Get() ? m_close.Get() : nullptr;
}

void AdOverlay::ShowFullScreen(ScriptedAdMediationSdk& sdk, ScriptedAdMediationSdk::Format format,
                               const std::string& adUnit, const std::string& network) {
    (void)adUnit;  // a build setting: never drawn
    // The replaced ad is destroyed directly, not through Close, so PresenterClosed is not called
    // for it here.
    if (auto* old = m_fullScreen.Get()) GameObject::Destroy(old);
    const bool rewarded = format == ScriptedAdMediationSdk::Format::Rewarded;
    GameObject* root = MakeCanvas("AdOverlay", SORTING_ORDER);
    m_fullScreen = Engine::Ref<GameObject>(root);

    // The creative covers the screen and takes every press; a press on it is a click.
    auto* creative = GameObject::CreateWithTransform<RectTransform>("Creative", root);
    creative->transformAs<RectTransform>()->Stretch();
    auto* backdrop = creative->AddComponent<Engine::UI::Image>();
    backdrop->SetColor({0.12f, 0.14f, 0.2f, 1.0f});
    auto* click = creative->AddComponent<Engine::UI::Button>();
    click->SetTransition(Engine::UI::Button::Transition::None);
    // The button keeps a pointer to the SDK, as the countdown does, so the SDK must outlive the ad
    // on screen. A click leaves the ad open.
    click->onClick.Subscribe(*creative, [held = &sdk] { held->PresenterClicked(); });

    // Laid out for a 1080-wide screen, scaled to the one there is.
    const float k = static_cast<float>(Engine::Screen::width()) / 1080.0f;
    const auto px = [k](float v) { return v * k; };
    // Never below 8: on a 108-wide screen 72 would shrink to 7, so 8 is used.
    const auto font = [k](int size) {
        return std::max(8, static_cast<int>(std::lround(size * k)));
    };
    const std::string title = std::string(rewarded ? "Rewarded video" : "Interstitial") +
                              " test ad\n" + (network.empty() ? "Scripted" : network);
    MakeLabel(MakeRect("Label", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {px(1000), px(400)}, {0, 0}),
              title, font(72));
    // Anchored to the top left corner with its centre 140 in from both edges, which leaves a
    // margin of 40 round the 200 box. The close button mirrors it at the top right.
    auto* countdown = MakeLabel(
        MakeRect("Countdown", root, {0, 1}, {0, 1}, {px(200), px(200)}, {px(140), px(-140)}), "",
        font(96));

    GameObject* close =
        MakeRect("Close", root, {1, 1}, {1, 1}, {px(200), px(200)}, {px(-140), px(-140)});
    auto* closeImage = close->AddComponent<Engine::UI::Image>();
    closeImage->SetColor({0.85f, 0.1f, 0.1f, 1.0f});
    MakeLabel(MakeRect("X", close, {0.5f, 0.5f}, {0.5f, 0.5f}, {px(200), px(200)}, {0, 0}), "X",
              font(96));
    auto* closeButton = close->AddComponent<Engine::UI::Button>();
    m_close = Engine::Ref<GameObject>(close);

    auto* view = root->AddComponent<AdOverlayCountdown>();
    view->sdk = &sdk;
    view->rewarded = rewarded;
    view->remaining = sdk.ShowLength(format);
    view->countdown = countdown;
    view->close = close;
    // Refresh uses both the label and the button, so it comes after they are set. Calling it here
    // hides an interstitial's close button before the first update.
    view->Refresh();
    closeButton->onClick.Subscribe(*close, [view] { view->Close(); });
}

void AdOverlay::ShowBanner(const std::string& adUnit, AdPosition position, MaxAdSize size,
                           const std::string& network) {
    (void)adUnit;
    // Removes the banner now up, whichever ad unit it was shown for.
    HideBanner(adUnit);
    // One below the full-screen ad's order, so that an interstitial or rewarded ad covers the
    // banner.
    GameObject* root = MakeCanvas("AdBanner", SORTING_ORDER - 1);
    m_banner = Engine::Ref<GameObject>(root);
    const bool top = position == AdPosition::TopCenter;
    const Engine::Vector2 anchor{0.5f, top ? 1.0f : 0.0f};
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    // Moving the centre by half the height sets the strip flush with the screen edge: a 50-high
    // strip at the bottom has its centre at 25 and spans 0 to 50. The size is used as given,
    // without the full-screen ad's scaling.
    GameObject* strip = MakeRect("Strip", root, anchor, anchor, {w, h}, {0, top ? -h / 2 : h / 2});
    strip->AddComponent<Engine::UI::Image>()->SetColor({0.95f, 0.8f, 0.2f, 1.0f});
    auto* label = MakeLabel(MakeRect("Label", strip, {0.5f, 0.5f}, {0.5f, 0.5f}, {w, h}, {0, 0}),
                            "Banner test ad: " + (network.empty() ? "Scripted" : network), 20);
    label->SetColor(Engine::Color::black());
}

void AdOverlay::HideBanner(const std::string& adUnit) {
    (void)adUnit;
    // Does nothing when no banner is up, so ShowBanner can call it every time.
    if (auto* old = m_banner.Get()) GameObject::Destroy(old);
    m_banner = {};
}

}  // namespace Platform::Ads
