/*
 * Runs the on-screen part of a promotion stage, from its start to one reported ending. Starting
 * lets the base stage prepare itself, then builds a canvas root with a touch recorder, background,
 * the derived stage's content and the buttons, whose presses come back as handler calls on this
 * object. Exit, skip and failure all pass through one guarded step that saves the heat map, drops
 * subscriptions and destroys the root before the base stage tells its delegate.
 */
#include "services/promotion/XPromoMediaState.h"

#include "core/Events/CoreEvents.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/promotion/AdAudioController.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/DurationTimer.h"
#include "services/promotion/InfoButtonController.h"
#include "services/promotion/SkipCounterController.h"
#include "services/promotion/TouchCounterRecorder.h"
#include "services/promotion/XPromoDisplayDriverEvents.h"

namespace ZBXPromo::UI {

namespace {

using Engine::UI::RectTransform;
using Events::XPromoDisplayDriverEvents;
using ZBCore::Events::CoreEvents;
using ZBCore::Events::SubscriberId;

// Tags of the stage's keyed subscriptions (the shared stage uses 1).
constexpr std::uintptr_t PAUSE_TAG = 11;
constexpr std::uintptr_t SKIP_TAG = 12;
constexpr std::uintptr_t CLOSE_TAG = 13;
constexpr std::uintptr_t DEBUG_TAG = 14;

XPromoMediaState::CachedPathResolver& Resolver() {
    static XPromoMediaState::CachedPathResolver s_resolver;
    return s_resolver;
}

void StretchOver(Engine::GameObject& object) {
    if (auto* rect = object.transformAs<RectTransform>()) {
        rect->Stretch();
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
    }
}

Engine::GameObject* Build(const char* path, Engine::GameObject& root) {
    auto* made = Engine::Templates::Instantiate(path, &root);
    if (made) StretchOver(*made);
    return made;
}

void SetLayerDeep(Engine::GameObject& object, int layer) {
    object.SetLayer(layer);
    const auto& transform = object.transform();
    for (int i = 0; i < transform.childCount(); ++i) {
        if (auto* child = transform.GetChild(i)) SetLayerDeep(child->gameObject(), layer);
    }
}

Engine::GameObject* CoreCanvasObject() {
    auto* core = ZBCore::Ziroduzi::Core();
    if (!core) return nullptr;
    auto canvas = core->GetCanvas();
    auto* component = canvas.Get();
    return component ? &component->gameObject() : nullptr;
}

}  // namespace

void XPromoMediaState::SetCachedPathResolver(CachedPathResolver resolver) {
    Resolver() = std::move(resolver);
}

// A resolver that is set has the last word: when it returns nothing, the core's cache is not
// tried. Setting an empty function brings the core lookup back. Without a resolver or a core the
// result is nullopt.
std::optional<std::string> XPromoMediaState::CachedPath(const std::string& url) {
    if (Resolver()) return Resolver()(url);
    auto* core = ZBCore::Ziroduzi::Core();
    return core ? core->GetCachedResource(url) : std::nullopt;
}

// Covers a stage deleted while still running; the delegate is not told. The derived part is
// already gone here, so the UnregisterEvents call inside UnsubscribeAll reaches this class's empty
// version, not an override.
XPromoMediaState::~XPromoMediaState() {
    UnsubscribeAll();
    DestroyUI();
}

void XPromoMediaState::OnStart() {
    if (m_running) return;
    // Set before the UI is built, because content that cannot be made calls OnFailed from inside
    // CreateUI, and End would ignore that call if the flag were still false.
    m_running = true;
    XPromoState::OnStart();
    CreateUI();
}

void XPromoMediaState::CreateUI() {
    auto* root = Engine::GameObject::CreateWithTransform<RectTransform>(RootName());
    m_videoStateGB = root;
    if (auto* canvas = CoreCanvasObject()) root->SetParent(canvas, false);
    StretchOver(*root);
    auto* canvas = root->AddComponent<Engine::UI::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(SORTING_ORDER);
    // The promotion layer sorts above every canvas of the game, whatever their orders.
    Engine::UI::Canvas::AddSortingLayer(SORTING_LAYER);
    canvas->SetSortingLayerName(SORTING_LAYER);

    auto* recorder = root->AddComponent<TouchCounterRecorder>();
    m_touchCounterRecorder = recorder;
    recorder->StartHeatMap(false);

    CreateBlackBackground(*root);
    std::string why;
    // Content comes before the buttons and this class's subscriptions, so a failure has little to
    // undo. OnFailed destroys the root, so nothing after it may touch that object.
    if (!CreateContent(*root, why)) {
        // The display ends here; the stage may go with it.
        OnFailed(why);
        return;
    }
    Platform::Log::Info("XPromo", "{} shows {} from frame {}", RootName(), url(),
                        Engine::Time::frameCount());
    // The packaged call to action is added only when the stage has none of its own. The timers
    // below are whole seconds, so 999 ms has become 0 and gives no button.
    if (!hasCTA()) CreateCTA(*root);
    if (skipButtonTimer() > 0) CreateSkipButton(*root);
    if (closeButtonTimer() > 0) CreateCloseButton(*root);
    if (duration() > 0) CreateDurationCounter();
    CreateAudioUI(*root);
    CreateInfoUI(*root);
    SetLayerDeep(*root, UI_LAYER);

    CoreEvents::highPriorityOnApplicationPause.Subscribe(SubscriberId::Key(this, PAUSE_TAG),
                                                         [this](bool p) { OnPause(p); });
    XPromoDisplayDriverEvents::OnDebugShowIDsClickedEvent.Subscribe(
        SubscriberId::Key(this, DEBUG_TAG), [this] { CreateDebugIds(); });
}

void XPromoMediaState::CreateBlackBackground(Engine::GameObject& root) {
    auto* background = Engine::GameObject::CreateWithTransform<RectTransform>("Background", &root);
    if (auto* rect = background->transformAs<RectTransform>()) {
        rect->Stretch();
        // Reaches 1000 units past the parent's top and bottom edges: a parent 1920 high gets a
        // background 3920 high, from -1000 to 2920.
        rect->SetOffsetMax({0.0f, 1000.0f});
        rect->SetOffsetMin({0.0f, -1000.0f});
    }
    background->AddComponent<Engine::UI::Image>()->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
}

void XPromoMediaState::CreateCTA(Engine::GameObject& root) {
    auto* cta = Build(CTA_TEMPLATE, root);
    if (!cta) return;
    if (auto* button = cta->GetComponentInChildren<Engine::UI::Button>(true))
        button->onClick.Subscribe(*button, [this] { OnUrlOpened(clickUrl(), false); });
}

// The press arrives through a static event, not from the button object. Keying the subscription by
// this stage and a tag is what lets UnsubscribeAll remove the lambda later.
void XPromoMediaState::CreateSkipButton(Engine::GameObject& root) {
    auto* made = Build(SKIP_TEMPLATE, root);
    auto* skip = made ? made->GetComponent<SkipCounterController>() : nullptr;
    if (!skip) return;
    m_skipCounterController = skip;
    skip->SetTotalTime(static_cast<float>(skipButtonTimer()));
    skip->StartTimer();
    XPromoDisplayDriverEvents::OnSkipButtonPressedEvent.Subscribe(SubscriberId::Key(this, SKIP_TAG),
                                                                  [this] { OnSkipped(); });
}

void XPromoMediaState::CreateCloseButton(Engine::GameObject& root) {
    auto* made = Build(CLOSE_TEMPLATE, root);
    auto* close = made ? made->GetComponent<CloseCounterController>() : nullptr;
    if (!close) return;
    m_closeCounterController = close;
    close->SetTotalTime(static_cast<float>(closeButtonTimer()));
    close->StartTimer();
    XPromoDisplayDriverEvents::OnExitButtonPressedEvent.Subscribe(
        SubscriberId::Key(this, CLOSE_TAG), [this] { OnExit(); });
}

void XPromoMediaState::CreateAudioUI(Engine::GameObject& root) {
    Build(AUDIO_TEMPLATE, root);
}

void XPromoMediaState::CreateInfoUI(Engine::GameObject& root) {
    auto* made = Build(INFO_TEMPLATE, root);
    auto* info = made ? made->GetComponent<InfoButtonController>() : nullptr;
    auto* link = info ? info->GetPolicyClickButton() : nullptr;
    if (link) link->onClick.Subscribe(*link, [this] { GoToPrivateURL(); });
}

void XPromoMediaState::CreateDebugIds() {
    auto* root = m_videoStateGB.Get();
    if (!root) return;
    auto* ids = Engine::GameObject::CreateWithTransform<RectTransform>("DebugIDs", root);
    auto* holder = ids->transformAs<RectTransform>();
    // The anchors give the holder the band from 85% to 99% of the root's height, and the lines are
    // anchored inside that band: 0.7 puts the lower edge of the creative line at 0.85 + 0.7 *
    // 0.14, about 94.8% of the root.
    holder->SetAnchorMin({0.2f, 0.85f});
    holder->SetAnchorMax({0.8f, 0.99f});
    auto* backing = ids->AddComponent<Engine::UI::Image>();
    backing->SetColor({0.0f, 0.0f, 0.0f, 0.0f});
    backing->SetRaycastTarget(false);
    auto line = [ids](const char* name, std::string text, float low, float high) {
        auto* o = Engine::GameObject::CreateWithTransform<RectTransform>(name, ids);
        auto* rect = o->transformAs<RectTransform>();
        rect->SetAnchorMin({0.0f, low});
        rect->SetAnchorMax({1.0f, high});
        rect->SetOffsetMin({0.0f, 0.0f});
        rect->SetOffsetMax({0.0f, 0.0f});
        auto* label = o->AddComponent<Engine::UI::Text>();
        label->SetFont("Arial.ttf");
        label->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
        label->SetResizeTextForBestFit(true);
        label->SetResizeTextSizes(10, 70);
        label->SetRaycastTarget(false);
        label->SetPlainText(std::move(text));
    };
    line("gb_creativeID", "CreativeID : " + creativeID(), 0.7f, 0.85f);
    line("gb_campaignID", "CampaignID : " + campaignID(), 0.5f, 0.65f);
}

void XPromoMediaState::DestroyUI() {
    if (auto* root = m_videoStateGB.Get()) Engine::GameObject::Destroy(root);
    m_videoStateGB = nullptr;
}

// Switches the skip, close and duration countdowns off on pause and on again on resume. A
// countdown is absent when its timer was 0, hence the null checks. The heat map is reset on resume
// only.
void XPromoMediaState::OnPause(bool paused) {
    auto* skip = m_skipCounterController.Get();
    auto* close = m_closeCounterController.Get();
    if (!paused) {
        if (auto* recorder = m_touchCounterRecorder.Get()) recorder->ResetHeatMap();
    }
    if (skip) skip->EnableTimer(!paused);
    if (close) close->EnableTimer(!paused);
    if (auto* timer = durationTimer()) timer->EnableTimer(!paused);
}

// Removes each key whether or not it was subscribed: the skip and close keys exist only if their
// buttons were built, so unsubscribing an unknown key has to stay harmless.
void XPromoMediaState::UnsubscribeAll() {
    CoreEvents::highPriorityOnApplicationPause.Unsubscribe(SubscriberId::Key(this, PAUSE_TAG));
    XPromoDisplayDriverEvents::OnSkipButtonPressedEvent.Unsubscribe(
        SubscriberId::Key(this, SKIP_TAG));
    XPromoDisplayDriverEvents::OnExitButtonPressedEvent.Unsubscribe(
        SubscriberId::Key(this, CLOSE_TAG));
    XPromoDisplayDriverEvents::OnDebugShowIDsClickedEvent.Unsubscribe(
        SubscriberId::Key(this, DEBUG_TAG));
    UnregisterEvents();
}

// The gate for all three endings. The flag falls first, so an ending that arrives during the
// teardown gets false and reports nothing. The heat map is read before DestroyUI takes the object
// its recorder sits on, and events are dropped before the UI so that no handler meets destroyed
// widgets.
bool XPromoMediaState::End() {
    if (!m_running) return false;
    m_running = false;
    if (auto* recorder = m_touchCounterRecorder.Get()) m_appAdData = recorder->GetBase64();
    UnsubscribeAll();
    DestroyUI();
    m_touchCounterRecorder = nullptr;
    m_skipCounterController = nullptr;
    m_closeCounterController = nullptr;
    return true;
}

// Only the first ending reaches the base call. If the duration has just run out, OnSkipped has
// already cleared the running flag and a late close press does nothing.
void XPromoMediaState::OnExit() {
    if (End()) XPromoState::OnExit();
}

void XPromoMediaState::OnSkipped() {
    if (End()) XPromoState::OnSkipped();
}

void XPromoMediaState::OnFailed(const std::string& why) {
    if (End()) XPromoState::OnFailed(why);
}

// The map is stored before the base call because m_appAdData is what the delegate receives for a
// click-through. End later replaces it with the recorder's map at that moment.
void XPromoMediaState::OnUrlOpened(const std::string& url, bool isInfo) {
    if (auto* recorder = m_touchCounterRecorder.Get()) {
        m_appAdData = recorder->GetBase64();
        recorder->StopHeatMap();
    }
    XPromoState::OnUrlOpened(url, isInfo);
}

}  // namespace ZBXPromo::UI
