#include "app/AutoplayBot.h"

#include "app/ChaseLookAhead.h"
#include "core/GameCore/ZBLoadScreen.h"
#include "core/UI/Screen.h"
#include "core/UI/ScreenManager.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "game/chase/CarManager.h"
#include "game/chase/CarPlayer.h"
#include "game/chase/ChaseLevel.h"
#include "game/chase/HelicopterMovement.h"
#include "game/chase/PlayerCrashCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/flow/LevelManager.h"
#include "game/levelend/LevelCompleteScreen.h"
#include "game/officer/CharacterSelectScreen.h"
#include "game/officer/CharacterSelectionOfficer.h"
#include "game/police/ChoiceButton.h"
#include "game/police/ChoicePanel.h"
#include "game/police/TaserCameraController.h"
#include "game/police/TaserReticule.h"
#include "game/police/WastedStoryPanel.h"
#include "game/screens/GameScreen.h"
#include "game/screens/StartScreen.h"
#include "game/tools/DebugSettingsManager.h"
#include "gameplay/controls/TouchArea.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/device/ScriptedWebView.h"
#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"
#include "services/gdpr/PopUpGDPR.h"
#include "services/promotion/BaseTimerCount.h"
#include "services/promotion/CloseCounterController.h"
#include "services/promotion/CrossPromotionInterstitialPopup.h"
#include "services/promotion/SkipCounterController.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <unordered_set>

namespace App {

namespace {

using Engine::Vector2;

// Seconds between two presses, so the UI has answered the first.
constexpr double ACTION_PAUSE = 0.25;
// Seconds a button must have been there before the bot presses it: a player
// reacts to what shows, not to the frame it appears in (intro animations).
constexpr double REACTION_TIME = 0.3;
// Frames between two looks at the game.
constexpr std::int64_t LOOK_EVERY = 3;
// Seconds a shot may take to be told a hit before the bot aims again.
constexpr double TASER_HIT_WAIT = 2.0;

bool OnScreen(Vector2 at) {
    return at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(Engine::Screen::width()) &&
           at.y < static_cast<float>(Engine::Screen::height());
}

// How opaque the object shows: the alphas of the canvas groups above it multiplied.
float ShownAlpha(const Engine::GameObject& object) {
    float alpha = 1.0f;
    for (const Engine::Transform* t = &object.transform(); t; t = t->parent())
        if (const auto* group = t->gameObject().GetComponent<Engine::UI::CanvasGroup>())
            alpha *= group->alpha();
    return alpha;
}

// A press at the point lands on the object or something below it, and the
// object shows (a player does not press what has not faded in).
bool PressReaches(Vector2 at, const Engine::GameObject& object) {
    if (!OnScreen(at) || ShownAlpha(object) < 0.5f) return false;
    const Engine::UI::Graphic* hit = Engine::UI::EventSystem::Raycast(at);
    if (!hit) return false;
    const Engine::GameObject& landed = hit->gameObject();
    return &landed == &object || landed.transform().IsChildOf(object.transform());
}

bool Calls(const Engine::PersistentCallList& list, std::string_view method) {
    return std::any_of(list.calls.begin(), list.calls.end(),
                       [&](const Engine::PersistentCall& call) { return call.method == method; });
}

// Where a player would press the button that calls `method` (on click or on
// pointer down): the middle of its rectangle, when it is shown, takes presses
// and nothing covers it there.
std::optional<Vector2> PressPointAmong(const std::vector<Engine::UI::Button*>& buttons,
                                       std::string_view method) {
    for (Engine::UI::Button* button : buttons) {
        if (!button->IsInteractable()) continue;
        if (!Calls(button->persistentCalls(), method) && !Calls(button->pointerDownCalls(), method))
            continue;
        const Vector2 at = Engine::UI::EventSystem::CenterOf(button->gameObject());
        if (PressReaches(at, button->gameObject())) return at;
    }
    return std::nullopt;
}

std::optional<Vector2> PressPointOf(const Engine::GameObject& object) {
    if (!object.activeInHierarchy()) return std::nullopt;
    const Vector2 at = Engine::UI::EventSystem::CenterOf(object);
    if (!PressReaches(at, object)) return std::nullopt;
    return at;
}

ZBCore::UI::Screen* TopScreen() {
    if (!ZBCore::UI::ScreenManager::Exist()) return nullptr;
    return ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen();
}

template <class T>
T* TopScreenAs() {
    return dynamic_cast<T*>(TopScreen());
}

// What the enabled canvases hold, each once (a canvas may sit inside another).
// All a player can press or see of the UI is under one, and in a chase this
// is a far shorter walk than the whole world's components.
template <class T>
std::vector<T*> OnCanvases() {
    std::vector<T*> out;
    std::unordered_set<const T*> seen;
    for (Engine::UI::Canvas* canvas : Engine::UI::UISystem::Instance().canvases())
        for (T* found : canvas->gameObject().GetComponentsInChildren<T>())
            if (seen.insert(found).second) out.push_back(found);
    return out;
}

template <class T>
T* Active() {
    T* found = Engine::GameObject::FindObjectOfType<T>();
    return found && found->gameObject().activeInHierarchy() ? found : nullptr;
}

const LevelData* CurrentLevel() {
    return LevelManager::Exist() ? LevelManager::Instance()->currentLevelData() : nullptr;
}

// The client id of the cosmetic worn now, "" before the catalogue is up.
std::string EquippedCosmetic() {
    if (!ZBGameplay::CosmeticManager::Exist()) return "";
    const auto item = ZBGameplay::CosmeticManager::Instance()->GetEquippedCosmetic();
    return item ? item->clientID : "";
}

bool ChaseDrivesItself() {
    const auto settings = Zembra::GetGameSettings();
    return settings && settings->gameplaySettings && settings->gameplaySettings->skipDrivingGame;
}

// The shown stage group of the choice panel, -1 for none.
int ShownStage(const ChoicePanel& panel) {
    for (std::size_t i = 0; i < panel.stageButtons().size(); ++i)
        if (const Engine::GameObject* group = panel.stageButtons()[i].Get();
            group && group->activeInHierarchy())
            return static_cast<int>(i);
    return -1;
}

ChoiceButton* ChoiceOf(const ChoicePanel& panel, int stage, Stage::StagePassStates state) {
    const Engine::GameObject* group =
        panel.stageButtons().at(static_cast<std::size_t>(stage)).Get();
    if (!group) return nullptr;
    for (int i = 0; i < group->transform().childCount(); ++i) {
        auto* button = group->transform().GetChild(i)->gameObject().GetComponent<ChoiceButton>();
        if (button && button->passState() == state) return button;
    }
    return nullptr;
}

// The taser's target: a collider on the target layer that is there.
Engine::Collider* TaserTarget() {
    const int layer = Engine::LayerMask::NameToLayer(Layers::TASER_TARGET);
    for (Engine::Collider* collider : Engine::GameObject::FindObjectsOfType<Engine::Collider>())
        if (collider->gameObject().layer() == layer && collider->enabled()) return collider;
    return nullptr;
}

// The shown button under a promotion countdown (it shows once the count is over).
template <class Counter>
std::optional<Vector2> PromotionButton() {
    for (Counter* counter : OnCanvases<Counter>()) {
        if (!counter->gameObject().activeInHierarchy()) continue;
        for (Engine::UI::Button* button :
             counter->gameObject().template GetComponentsInChildren<Engine::UI::Button>()) {
            if (!button->IsInteractable()) continue;
            if (auto at = PressPointOf(button->gameObject())) return at;
        }
    }
    return std::nullopt;
}

// The whole seconds a page was told with `call` ("setTimeInitial(" → 5), or none.
std::optional<int> PageSeconds(const Platform::ScriptedWebView& view, std::string_view call) {
    std::optional<int> seconds;
    for (const std::string& statement : view.evaluated()) {
        if (statement.rfind(call, 0) != 0) continue;
        int value = 0;
        const char* first = statement.data() + call.size();
        const auto [end, error] =
            std::from_chars(first, statement.data() + statement.size(), value);
        if (error == std::errc() && end != first) seconds = value;
    }
    return seconds;
}

// The promotion page on screen: a shown scripted view whose page was set up.
Platform::ScriptedWebView* ShownPromotionPage() {
    for (Platform::ScriptedWebView* view : Platform::ScriptedWebView::Live()) {
        if (!view->visible() || !view->pageReady()) continue;
        const auto& e = view->evaluated();
        if (std::find(e.begin(), e.end(), "initHeatMap();") != e.end()) return view;
    }
    return nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(const Options& options, std::ostream& out)
    : m_options(options), m_out(out), m_random(options.seed) {
    Subscribe();
}

AutoplayBot::~AutoplayBot() {
    Unsubscribe();
}

const char* AutoplayBot::StepName(Step step) {
    switch (step) {
        case Step::Select:
            return "select";
        case Step::Start:
            return "start";
        case Step::Chase:
            return "chase";
        case Step::Police:
            return "police";
        case Step::Complete:
            return "complete";
        case Step::Reward:
            return "reward";
    }
    return "?";
}

void AutoplayBot::Subscribe() {
    using ZBCore::Events::SubscriberId;
    const SubscriberId id = SubscriberId::Key(this);
    GameplayEvents::PlayerReachedEndOfLevelEvent.Subscribe(id, [this] {
        if (m_chaseEnded) return;
        m_chaseEnded = true;
        Say("end reached");
    });
    GameplayEvents::PlayerCrashedEvent.Subscribe(id, [this] {
        m_crashed = true;
        Say("crashed");
    });
    GameplayEvents::RestartedDrivingMinigameEvent.Subscribe(id, [this] { Say("restarted"); });
    GameplayEvents::StartedSkipDrivingMinigameEvent.Subscribe(id, [this] {
        m_skipped = true;
        Say("skipped by helicopter");
    });
    GameplayEvents::KeldorCopSceneLoadedEvent.Subscribe(id, [this] {
        m_step = Step::Police;
        m_taserTriedStage = -1;
        Say("police scene loaded");
    });
    GameplayEvents::ContinueKLDEvent.Subscribe(id, [this] {
        m_continuePressed = false;
        Say("continued the failed stage");
    });
    GameplayEvents::TaserHitTargetEvent.Subscribe(id, [this] {
        m_taserHit = true;
        Say("taser hit the target");
    });
    ZBGameplay::SimpleBank::MoneyValueChanged.Subscribe(
        id, [this](std::int64_t money) { m_bank = money; });
}

void AutoplayBot::Unsubscribe() {
    using ZBCore::Events::SubscriberId;
    const SubscriberId id = SubscriberId::Key(this);
    GameplayEvents::PlayerReachedEndOfLevelEvent.Unsubscribe(id);
    GameplayEvents::PlayerCrashedEvent.Unsubscribe(id);
    GameplayEvents::RestartedDrivingMinigameEvent.Unsubscribe(id);
    GameplayEvents::StartedSkipDrivingMinigameEvent.Unsubscribe(id);
    GameplayEvents::KeldorCopSceneLoadedEvent.Unsubscribe(id);
    GameplayEvents::ContinueKLDEvent.Unsubscribe(id);
    GameplayEvents::TaserHitTargetEvent.Unsubscribe(id);
    ZBGameplay::SimpleBank::MoneyValueChanged.Unsubscribe(id);
}

void AutoplayBot::Say(const std::string& what) {
    // Hub events come during a frame, the bot's own steps before one: both
    // name the frame last begun and its simulated time.
    const std::int64_t frame = Engine::Time::frameCount();
    const double at = static_cast<double>(frame) * m_options.frameTime;
    if (m_level > 0)
        m_out << fmt::format("level {}/{} {}: {} at {:.1f} s, frame {}\n", m_level,
                             m_options.levels, StepName(m_step), what, at, frame);
    else
        m_out << fmt::format("autoplay: {} at {:.1f} s, frame {}\n", what, at, frame);
    m_out.flush();
}

void AutoplayBot::Fail(const std::string& why) {
    const int level = std::max(m_level, 1);
    std::string where = m_levelId.empty() ? "" : " (" + m_levelId;
    if (const LevelData* data = CurrentLevel(); data && !where.empty()) {
        const std::string& scene =
            m_step == Step::Chase ? data->chaseScene.m_name : data->policeScene.m_name;
        if (m_step == Step::Chase || m_step == Step::Police) where += ", scene " + scene;
    }
    if (!where.empty()) where += ")";
    m_failure =
        fmt::format("level {}/{} {}: {}{}", level, m_options.levels, StepName(m_step), why, where);
    m_out << "autoplay: failed: " << m_failure << '\n';
    m_out.flush();
    m_done = true;
    ReleaseFinger();
}

std::optional<Engine::Vector2> AutoplayBot::PressPoint(std::string_view method) const {
    return PressPointAmong(m_buttons, method);
}

bool AutoplayBot::Ready(const std::string& what) {
    if (what != m_seen) {
        m_seen = what;
        m_seenSince = m_now;
    }
    return m_now - m_seenSince >= REACTION_TIME;
}

void AutoplayBot::Tap(Vector2 at) {
    m_seen.clear();
    Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, at));
    m_fingerDown = true;
    m_tapPending = true;
    m_fingerAt = at;
    m_nextActionAt = m_now + ACTION_PAUSE;
}

void AutoplayBot::ReleaseFinger() {
    if (!m_fingerDown) return;
    Engine::Input::QueueEvent(Engine::InputEvent::TouchUp(0, m_fingerAt));
    m_fingerDown = false;
    m_tapPending = false;
    m_holdingAccelerate = false;
    m_dragging = false;
}

void AutoplayBot::ResetLevelState() {
    m_chaseEnded = false;
    m_crashed = false;
    m_restarts = 0;
    m_skipped = false;
    m_waitingSince = -1.0;
    m_intoTrafficUntil = 0.0;
    m_crashGivenUp = false;
    m_levelCompleted = false;
    m_collected = false;
    m_rewardClaimTried = false;
    m_failDone = false;
    m_lastStageSaid = -1;
    m_taserFired = false;
    m_taserShots = 0;
    m_taserHit = false;
    m_taserTriedStage = -1;
}

void AutoplayBot::BeginLevel() {
    if (m_level == 0) {
        m_cosmeticWorn = EquippedCosmetic();
        // The bank as saved when play began (the bank object is made only when first used).
        m_bank = ZBGameplay::SimpleBank::Exist()
                     ? ZBGameplay::SimpleBank::Instance()->Money()
                     : Zembra::GetLong(ZBGameplay::SimpleBank::KEY_MONEY, 0);
        m_bankAtStart = m_bank;
    }
    ++m_level;
    ResetLevelState();
    m_step = Step::Start;
    m_levelStart = m_now;
    const LevelData* data = CurrentLevel();
    m_levelId = data ? data->clientID : "";
    const int decisions = data ? static_cast<int>(data->decisionsList.size()) : 0;
    m_failStage = -1;
    m_continuePressed = false;
    if (m_options.mixed && decisions > 0) {
        m_failStage = static_cast<int>(m_random() % static_cast<std::uint32_t>(decisions));
        m_failRestart = (static_cast<std::uint32_t>(m_level) + m_options.seed) % 2 == 1;
    }
    Say(fmt::format("begins: saved level {} ({})", ZBGameplay::GameProgressManager::CurrentLevel(),
                    m_levelId.empty() ? "no level" : m_levelId));
}

void AutoplayBot::EnterStep(Step step) {
    m_step = step;
}

void AutoplayBot::Pump(std::int64_t frame) {
    m_frame = frame;
    m_now = static_cast<double>(frame - 1) * m_options.frameTime;
    if (m_done) return;
    // A tap lasts one frame: its finger leaves on the next.
    if (m_tapPending) {
        ReleaseFinger();
        return;
    }
    // The debug switch, as a tester flips it before playing.
    if (!m_options.adsOn && DebugSettingsManager::AdsEnabled() && frame > 1)
        DebugSettingsManager::Instance()->ToggleAds();
    if (ZBGameplay::SimpleBank::Exist()) m_bank = ZBGameplay::SimpleBank::Instance()->Money();
    // A player looks a few times a second, not every frame; the look costs a walk of the world.
    if (frame % LOOK_EVERY != 0) return;
    m_buttons.clear();
    m_buttons = OnCanvases<Engine::UI::Button>();
    Watch();
    if (m_done) return;
    if (m_now >= m_nextActionAt) Act();
}

void AutoplayBot::Watch() {
    ZBCore::UI::Screen* top = TopScreen();
    // Levels begin and end at the start screen (a first run begins at character selection).
    const bool atStart = dynamic_cast<StartScreen*>(top) != nullptr;
    const bool atSelect = dynamic_cast<CharacterSelectScreen*>(top) != nullptr;
    const bool inGame = dynamic_cast<GameScreen*>(top) != nullptr;
    if (atStart && m_collected) {
        ++m_completed;
        Say(fmt::format("next start screen: bank {}", m_bank));
        // A cosmetic the level's progress reward unlocked, now worn.
        if (const std::string worn = EquippedCosmetic(); !worn.empty() && worn != m_cosmeticWorn) {
            m_cosmeticWorn = worn;
            Say(fmt::format("cosmetic {} unlocked and equipped", worn));
        }
        if (m_completed >= m_options.levels) {
            ReleaseFinger();
            m_done = true;
            return;
        }
        BeginLevel();
    } else if (m_level == 0 && (atStart || atSelect || inGame)) {
        BeginLevel();
    }
    if (m_level == 0) {
        if (m_now > m_options.levelBudgetSeconds) Fail("the game did not come up");
        return;
    }

    // What step the level is at, as the screens show it.
    if (atSelect)
        m_step = Step::Select;
    else if (atStart)
        m_step = Step::Start;
    else if (inGame) {
        const bool police =
            LevelManager::Exist() && LevelManager::Instance()->PoliceSceneLoadingOrLoaded();
        m_step = police ? Step::Police : Step::Chase;
    } else if (dynamic_cast<LevelCompleteScreen*>(top))
        m_step = m_collected ? Step::Reward : Step::Complete;

    // A change the bot can see: the screen, the place along the chase, the
    // story's stage and panels, the taser's aim, pop-ups.
    std::string key = fmt::format("{}|{}", StepName(m_step), static_cast<const void*>(top));
    if (m_step == Step::Chase) {
        key +=
            fmt::format("|{}|{}", static_cast<int>(ChaseLevel::PlayerTrackPosition()), m_crashed);
        // The helicopter carrying the car is on its way (the car's place is not moving).
        if (const auto* heli = Engine::GameObject::FindObjectOfType<HelicopterMovement>();
            heli && heli->Busy())
            key += fmt::format("|heli{:.0f}", 100.0f * heli->FlownShare());
    }
    if (const ChoicePanel* panel = m_step == Step::Police ? Active<ChoicePanel>() : nullptr)
        key += fmt::format("|s{}{}", ShownStage(*panel), panel->inputTaken());
    if (m_step == Step::Police && Active<WastedStoryPanel>()) key += "|wasted";
    if (const auto* aim = m_step == Step::Police
                              ? Engine::GameObject::FindObjectOfType<TaserCameraController>()
                              : nullptr;
        aim && aim->taserEnabled())
        key += fmt::format("|aim{:.0f},{:.0f}", aim->totalXRot(), aim->totalYRot());
    key += fmt::format("|b{}|{}", m_bank, m_levelCompleted);
    // A promotion counting down, or its page running, is on its way.
    for (const auto* counter : OnCanvases<ZBXPromo::UI::BaseTimerCount>())
        key += fmt::format("|p{:.0f}", std::ceil(counter->timeRemaining()));
    if (ShownPromotionPage()) key += fmt::format("|page{:.0f}", std::floor(m_now - m_pageSince));
    for (const auto* popup : OnCanvases<ZBCrossPromotion::UI::CrossPromotionInterstitialPopup>())
        key += fmt::format("|pop{:.0f}", std::ceil(popup->closeButtonTimer()));
    // So is an ad on screen: the game waits behind it (the level's budget still runs).
    if (auto* ads = ZBCore::Ziroduzi::Ads(); ads && ads->IsAdShowing())
        key += fmt::format("|ad{:.0f}", std::floor(m_now));
    if (key != m_lastKey) {
        m_lastKey = key;
        m_lastChange = m_now;
    }
    if (m_now - m_lastChange > m_options.stallSeconds) {
        Fail(fmt::format("no progress for {:.0f} s", m_options.stallSeconds));
        return;
    }
    if (m_now - m_levelStart > m_options.levelBudgetSeconds)
        Fail(fmt::format("did not reach the next start screen within {:.0f} s",
                         m_options.levelBudgetSeconds));
}

namespace {

// The loading screen is up: a player sees nothing to press yet (its backdrop
// lets touches through to the screens below it).
bool LoadingScreenShown() {
    for (const auto* screen : OnCanvases<ZBGameCore::ZBLoadScreen>()) {
        const auto* group = screen->gameObject().GetComponent<Engine::UI::CanvasGroup>();
        if (!group || group->alpha() > 0.01f) return true;
    }
    return false;
}

}  // namespace

bool AutoplayBot::Act() {
    if (m_level == 0) return false;
    if (!m_loadingGone) {
        if (LoadingScreenShown()) return false;
        m_loadingGone = true;
    }
    // A promotion covers the game: nothing else is pressed until it is gone.
    if (ActOnPromotion()) return true;
    if (ActOnPopUps()) return true;
    switch (m_step) {
        case Step::Select:
            return ActOnCharacterSelect();
        case Step::Start:
            return ActOnStartScreen();
        case Step::Chase:
            return ActOnChase();
        case Step::Police:
            return ActOnPoliceScene();
        case Step::Complete:
        case Step::Reward:
            return ActOnLevelEnd();
    }
    return false;
}

bool AutoplayBot::ActOnPromotion() {
    if (ActOnPromotionPage()) return true;
    if (ActOnPromotionPopUp()) return true;
    if (OnCanvases<ZBXPromo::UI::BaseTimerCount>().empty()) return false;
    if (m_holdingAccelerate || m_dragging) ReleaseFinger();
    // Close ends the promotion; skip goes on to its next stage.
    if (const auto at = PromotionButton<ZBXPromo::UI::CloseCounterController>()) {
        if (!Ready("promotion close")) return true;
        Say("promotion closed");
        Tap(*at);
        return true;
    }
    if (const auto at = PromotionButton<ZBXPromo::UI::SkipCounterController>()) {
        if (!Ready("promotion skip")) return true;
        Say("promotion skipped");
        Tap(*at);
        return true;
    }
    // Counting down: wait for a button.
    return true;
}

bool AutoplayBot::ActOnPromotionPopUp() {
    using ZBCrossPromotion::UI::CrossPromotionInterstitialPopup;
    const CrossPromotionInterstitialPopup* popup = nullptr;
    for (const CrossPromotionInterstitialPopup* shown :
         OnCanvases<CrossPromotionInterstitialPopup>())
        if (shown->gameObject().activeInHierarchy()) popup = shown;
    if (!popup) return false;
    if (m_holdingAccelerate || m_dragging) ReleaseFinger();
    // Its close shows once the count is over; until then nothing under it is pressed.
    const auto at = PressPointAmong(
        popup->gameObject().GetComponentsInChildren<Engine::UI::Button>(), "PressedX");
    if (!at) return true;
    if (!Ready("promotion pop-up close")) return true;
    Say("promotion pop-up closed");
    Tap(*at);
    return true;
}

bool AutoplayBot::ActOnPromotionPage() {
    Platform::ScriptedWebView* page = ShownPromotionPage();
    if (!page) {
        m_page = nullptr;
        return false;
    }
    if (page != m_page) {
        m_page = page;
        m_pageSince = m_now;
    }
    if (m_holdingAccelerate || m_dragging) ReleaseFinger();
    // The page shows its close and skip after the times it was given; a tap there sends
    // the page's message.
    const double shown = m_now - m_pageSince;
    const auto close = PageSeconds(*page, "setTimeInitial(");
    const auto skip = PageSeconds(*page, "setSkipTimeInitial(");
    const char* message = nullptr;
    if (close && shown >= *close + REACTION_TIME)
        message = "close_ad";
    else if (skip && shown >= *skip + REACTION_TIME)
        message = "skip_ad";
    if (!message) return true;
    Say(fmt::format("promotion page: {}", message));
    m_page = nullptr;
    m_nextActionAt = m_now + ACTION_PAUSE;
    page->SendMessage(message);
    return true;
}

bool AutoplayBot::ActOnConsent() {
    ZBGDPR::PopUpGDPR* popup = nullptr;
    for (ZBGDPR::PopUpGDPR* shown : OnCanvases<ZBGDPR::PopUpGDPR>())
        if (shown->gameObject().activeInHierarchy()) popup = shown;
    if (!popup) return false;
    if (m_holdingAccelerate || m_dragging) ReleaseFinger();
    const std::vector<Engine::UI::Button*> buttons =
        popup->gameObject().GetComponentsInChildren<Engine::UI::Button>();
    // As most players do: tick the box, agree, then close how to take it back.
    std::optional<Vector2> at;
    const char* step = nullptr;
    if (popup->answered()) {
        at = PressPointAmong(buttons, "OnClosedPopUpPressed");
        step = "consent: closed";
    } else if (const Engine::GameObject* tick = popup->m_tick.Get(); tick && !tick->activeSelf()) {
        at = PressPointAmong(buttons, "OnTickPressed");
        step = "consent: ticked";
    } else if (Engine::UI::Button* agree = popup->m_ok.Get(); agree && agree->IsInteractable()) {
        at = PressPointOf(agree->gameObject());
        step = "consent: agreed";
    }
    // Nothing to press yet (the pop-up comes in): wait for it, pressing nothing under it.
    if (!at) return true;
    if (!Ready(step)) return true;
    Say(step);
    Tap(*at);
    return true;
}

bool AutoplayBot::ActOnPopUps() {
    if (ActOnConsent()) return true;
    if (m_holdingAccelerate || m_dragging) return false;
    // The progress reward: claimed once; when that video did not pay, declined.
    if (!m_rewardClaimTried) {
        if (const auto at = PressPoint("OnRewardVideoClicked")) {
            if (!Ready("reward")) return true;
            Say("progress reward claimed");
            m_rewardClaimTried = true;
            Tap(*at);
            return true;
        }
    } else if (const auto at = PressPoint("OnNoThanksPressed")) {
        if (!Ready("reward")) return true;
        Say("progress reward: no thanks");
        Tap(*at);
        return true;
    }
    // Information pop-ups and the like, and the rate prompt: closed as they come.
    for (const char* method :
         {"OnClosedPopUpPressed", "OnCloseButtonPressed", "OnClosePressed",
          "OnContinueButtonPressed", "OnClosePrizePopUpPressed", "OnNotNowPressed"}) {
        if (const auto at = PressPoint(method)) {
            if (!Ready(method)) return true;
            Say(fmt::format("pop-up dismissed ({})", method));
            Tap(*at);
            return true;
        }
    }
    return false;
}

bool AutoplayBot::ActOnCharacterSelect() {
    auto* screen = TopScreenAs<CharacterSelectScreen>();
    if (!screen) return false;
    if (screen->selected() == CharacterSelectionOfficer::NONE) {
        // A tap on the first officer of the stage, where the camera shows it.
        const Engine::Camera* camera = Engine::Camera::main();
        if (!camera) return false;
        auto officers = Engine::GameObject::FindObjectsOfType<CharacterSelectionOfficer>();
        std::sort(officers.begin(), officers.end(),
                  [](const auto* a, const auto* b) { return a->officerType() < b->officerType(); });
        for (CharacterSelectionOfficer* officer : officers) {
            const auto* collider = officer->gameObject().GetComponentInChildren<Engine::Collider>();
            if (!collider) continue;
            const Engine::Vector3 p = camera->WorldToScreenPoint(collider->bounds().center);
            const Vector2 at{p.x, p.y};
            if (p.z <= 0 || !OnScreen(at)) continue;
            if (!Ready("officer")) return true;
            Say(fmt::format("tapped officer {}",
                            CharacterSelectionOfficer::TypeName(officer->officerType())));
            Tap(at);
            return true;
        }
        return false;
    }
    if (const auto at = PressPoint("Button_Continue")) {
        if (!Ready("continue")) return true;
        Say("continue");
        Tap(*at);
        // The hand-over to the start screen takes a moment.
        m_nextActionAt = m_now + 1.0;
        return true;
    }
    return false;
}

bool AutoplayBot::ActOnStartScreen() {
    if (const auto at = PressPoint("StartGame")) {
        if (!Ready("play")) return true;
        Say("dispatch accepted: play");
        Tap(*at);
        m_nextActionAt = m_now + 1.0;
        return true;
    }
    return false;
}

bool AutoplayBot::ActOnChase() {
    if (ChaseDrivesItself() || m_chaseEnded) {
        if (m_holdingAccelerate) ReleaseFinger();
        return false;
    }
    // The WASTED panel after a crash: restart. After a restart the game offers
    // the helicopter skip; the bot takes it once in a run, then drives.
    if (const auto restart = PressPoint("Button_RestartDrivingMinigame")) {
        ReleaseFinger();
        if (!m_crashCameraSaid) {
            const auto* crashCamera = Engine::GameObject::FindObjectOfType<PlayerCrashCamera>();
            if (crashCamera && crashCamera->Camera() &&
                crashCamera->Camera() == Engine::VirtualCamera::Live()) {
                m_crashCameraSaid = true;
                Say("crash camera live");
            }
        }
        if (!Ready("restart")) return true;
        m_crashCameraSaid = false;
        ++m_restarts;
        Say("wasted panel: restart");
        Tap(*restart);
        m_crashed = false;
        m_nextActionAt = m_now + 1.0;
        return true;
    }
    if (m_restarts > 0 && !m_skipped && !m_skipTaken) {
        if (const auto skip = PressPoint("Button_SkipDrivingMinigame")) {
            ReleaseFinger();
            if (!Ready("skip")) return true;
            // Skipped once the helicopter comes; a video that does not pay leaves the
            // chase to drive.
            m_skipTaken = true;
            Say("skip offer taken: helicopter");
            Tap(*skip);
            m_nextActionAt = m_now + 1.0;
            return true;
        }
    }
    if (m_crashed || m_skipped) {
        if (m_holdingAccelerate) ReleaseFinger();
        return false;
    }
    const auto go = PressPoint("Button_OnAccelerateDown");
    CarPlayer* car = CarManager::Exist() ? CarManager::Instance()->playersCar() : nullptr;
    if (!go || !car) return false;
    const ChaseLookAhead::View view = ChaseLookAhead::Look(*car);
    // Mixed runs crash once a level on purpose: they drive on until a held
    // car would soon come near another road's car, let go and wait there, and
    // hold once a held car would run into one, then keep holding through it.
    // A wait that finds none gives up: the bot then drives the level as it
    // does otherwise.
    constexpr double LONGEST_WAIT = 15.0;
    if (m_options.mixed && m_restarts == 0 && !m_crashGivenUp && m_waitingSince >= 0.0 &&
        m_now - m_waitingSince > LONGEST_WAIT) {
        m_crashGivenUp = true;
        Say("no traffic met: driving on");
    }
    const bool crashWanted = m_options.mixed && m_restarts == 0 && !m_crashGivenUp;
    bool hold = false;
    bool intoTraffic = false;
    if (crashWanted) {
        constexpr double HOLD_PAST_THE_HIT = 1.0;
        if (m_now < m_intoTrafficUntil) {
            hold = intoTraffic = true;
        } else if (view.hold.hitAt != ChaseLookAhead::NONE) {
            hold = intoTraffic = true;
            m_intoTrafficUntil = m_now + view.hold.hitAt + HOLD_PAST_THE_HIT;
        } else if (m_waitingSince < 0.0) {
            // Driving: on until the crossing is near, then wait there.
            constexpr float NEAR_CONFLICT = 2.0f;
            hold = view.hold.conflictAt > NEAR_CONFLICT;
        } else {
            // Waiting: on again only where no traffic is near the way ahead.
            constexpr float CLEAR_WAY = 40.0f;
            hold = view.hold.conflictAt == ChaseLookAhead::NONE && view.hold.nearest > CLEAR_WAY;
        }
    } else if (m_holdingAccelerate || m_waitingSince < 0.0) {
        // Holding: go on while a held car passes clear; else let go while a
        // released one does (it stops short of the crossing); else whichever
        // meets traffic later.
        hold = view.hold.conflictAt == ChaseLookAhead::NONE ||
               (view.release.conflictAt != ChaseLookAhead::NONE &&
                view.hold.conflictAt >= view.release.conflictAt);
    } else {
        // Let go for traffic: hold again once a held car passes clear by more
        // than the margin, or when waiting would meet traffic first.
        hold = view.hold.wideConflictAt == ChaseLookAhead::NONE ||
               (view.release.conflictAt != ChaseLookAhead::NONE &&
                view.hold.conflictAt > view.release.conflictAt);
    }
    if (!hold) {
        if (m_waitingSince < 0.0) m_waitingSince = m_now;
        if (m_holdingAccelerate) {
            Say(crashWanted ? "GO released: waiting for cross traffic to meet"
                            : "GO released: traffic crossing ahead");
            ReleaseFinger();
        }
        return false;
    }
    m_waitingSince = -1.0;
    if (m_holdingAccelerate) return false;
    if (!Ready("accelerate")) return true;
    Say(intoTraffic ? "accelerate held into the traffic" : "accelerate held");
    Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, *go));
    m_fingerDown = true;
    m_fingerAt = *go;
    m_holdingAccelerate = true;
    return true;
}

bool AutoplayBot::ActOnPoliceScene() {
    if (ActOnTaser()) return true;
    if (m_dragging) return false;
    if (const WastedStoryPanel* wasted = Active<WastedStoryPanel>()) {
        if (wasted->givenInput()) return false;  // a continue's video or a restart under way
        // The panel back after a continue: its video did not pay, so restart as a player would.
        const bool unpaid = m_continuePressed;
        const bool restart = m_failRestart || unpaid;
        if (const auto at = PressPoint(restart ? "Button_RestartLevel" : "Button_Continue")) {
            if (!Ready("wasted")) return true;
            Say(unpaid    ? "fail panel: the continue did not pay, restart"
                : restart ? "fail panel: restart"
                          : "fail panel: continue");
            m_continuePressed = !restart;
            Tap(*at);
            m_nextActionAt = m_now + 1.0;
            return true;
        }
        return false;
    }
    ChoicePanel* panel = Active<ChoicePanel>();
    if (!panel || panel->inputTaken()) return false;
    const int stage = ShownStage(*panel);
    if (stage < 0) return false;
    if (m_options.mixed && !m_failDone && stage == m_failStage) {
        if (ChoiceButton* fail = ChoiceOf(*panel, stage, Stage::FAIL)) {
            if (const auto at = PressPointOf(fail->gameObject())) {
                if (!Ready("fail")) return true;
                m_failDone = true;
                Say(fmt::format("stage {} failed", stage + 1));
                Tap(*at);
                return true;
            }
        }
        return false;
    }
    // The taser once a stage: when its video does not pay (ads on), the pass choice instead.
    if (const Engine::GameObject* taser = panel->taserButton();
        taser && taser->activeInHierarchy() && m_taserTriedStage != stage) {
        if (const auto at = PressPointOf(*taser)) {
            if (!Ready("taser")) return true;
            m_taserTriedStage = stage;
            Say(fmt::format("stage {}: taser taken", stage + 1));
            Tap(*at);
            return true;
        }
    }
    if (ChoiceButton* pass = ChoiceOf(*panel, stage, Stage::NEXT_STAGE)) {
        if (const auto at = PressPointOf(pass->gameObject())) {
            if (!Ready("pass")) return true;
            Say(fmt::format("stage {} passed", stage + 1));
            Tap(*at);
            return true;
        }
    }
    return false;
}

bool AutoplayBot::ActOnTaser() {
    auto* aim = Engine::GameObject::FindObjectOfType<TaserCameraController>();
    if (!aim || !aim->taserEnabled() || m_taserHit) {
        if (m_dragging) ReleaseFinger();
        return false;
    }
    if (m_taserFired) {
        if (m_now - m_taserFiredAt < TASER_HIT_WAIT) return true;
        m_taserFired = false;
        Say("taser missed");
    }
    Engine::Collider* target = TaserTarget();
    if (!target) return false;
    // On target as the reticule shows it, which is what the shot hits.
    if (TaserReticule::OnTarget()) {
        if (m_dragging) {
            ReleaseFinger();
            return true;
        }
        if (const auto at = PressPoint("Button_Shoot")) {
            if (!Ready("shoot")) return true;
            ++m_taserShots;
            Say(fmt::format("on target: shoot ({})", m_taserShots));
            Tap(*at);
            m_taserFired = true;
            m_taserFiredAt = m_now;
            return true;
        }
        return false;
    }
    // Drag the stick towards where the target shows, less as it nears.
    const Engine::Camera* camera = aim->gameObject().GetComponent<Engine::Camera>();
    if (!camera) camera = Engine::Camera::main();
    if (!camera) return false;
    const float width = static_cast<float>(Engine::Screen::width());
    const float height = static_cast<float>(Engine::Screen::height());
    const Engine::Vector3 p = camera->WorldToScreenPoint(target->bounds().center);
    Vector2 error{p.x - width / 2, p.y - height / 2};
    if (p.z < 0) error = Vector2{-error.x, -error.y};
    const float length = std::sqrt(error.x * error.x + error.y * error.y);
    if (length < 1e-3f) return false;
    if (!m_dragging) {
        // Down on the touch area, away from the buttons.
        const auto* area = Active<ZBGameplay::TouchArea>();
        if (!area) return false;
        for (const Vector2 at :
             {Vector2{width * 0.5f, height * 0.6f}, Vector2{width * 0.5f, height * 0.4f},
              Vector2{width * 0.3f, height * 0.5f}, Vector2{width * 0.7f, height * 0.5f}}) {
            if (!PressReaches(at, area->gameObject())) continue;
            Engine::Input::QueueEvent(Engine::InputEvent::TouchDown(0, at));
            m_fingerDown = true;
            m_fingerAt = at;
            m_dragOrigin = at;
            m_dragging = true;
            Say("aiming");
            return true;
        }
        return false;
    }
    const float fraction = std::clamp(0.5f * length / width, 0.06f, 0.25f);
    const Vector2 to{m_dragOrigin.x + error.x / length * fraction * width,
                     m_dragOrigin.y + error.y / length * fraction * width};
    Engine::Input::QueueEvent(Engine::InputEvent::TouchMove(0, to));
    m_fingerAt = to;
    return true;
}

bool AutoplayBot::ActOnLevelEnd() {
    if (m_collected) return false;
    if (const auto at = PressPoint("OnCollectPressed")) {
        if (!Ready("collect")) return true;
        m_collected = true;
        const float earnings = GameManager::Exist() ? GameManager::Instance()->levelEarnings() : 0;
        Say(fmt::format("collect {}", GameManager::PaidAmount(earnings)));
        Tap(*at);
        return true;
    }
    return false;
}

AutoplayReport AutoplayBot::Report() const {
    AutoplayReport report;
    report.levelsAsked = m_options.levels;
    report.levelsCompleted = m_completed;
    report.bank = m_bank;
    report.coinsEarned = m_bankAtStart ? m_bank - *m_bankAtStart : 0;
    report.frames = std::max<std::int64_t>(m_frame - 1, 0);
    report.simulatedSeconds = static_cast<double>(report.frames) * m_options.frameTime;
    report.failure = m_failure;
    return report;
}

}  // namespace App
