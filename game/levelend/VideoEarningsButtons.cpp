/*
 * Runs the reward panel: a plain collect beside a double or triple earned by watching a video.
 * Config stores the callbacks and starts two timed routines, one for the offer and one for the
 * collect button. Presses meet in Press, which reports the click first; a collect then closes at
 * once, a double or triple only after its ad succeeds. CallCloseCallback updates the saved ignore
 * count, which ShowOfferAfter later reads to choose between double and triple, and reports the
 * result to the owner.
 */
#include "game/levelend/VideoEarningsButtons.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/engine/ComponentRegistry.h"

#include <string>
#include <utility>

const char* ToString(ButtonTypePressed type) {
    switch (type) {
        case ButtonTypePressed::COLLECT:
            return "COLLECT";
        case ButtonTypePressed::DOUBLE:
            return "DOUBLE";
        case ButtonTypePressed::TRIPLE:
            return "TRIPLE";
    }
    return "";
}

namespace {

// Settings delays are milliseconds; the panel waits whole seconds of them.
double WholeSeconds(std::int64_t milliseconds) {
    // The division is done on integers, before the cast: 2500 ms gives 2.0 seconds and 999 ms
    // gives 0.
    return static_cast<double>(milliseconds / 1000);
}

void PlayPositiveSound() {
    auto* audio = ZBCore::Ziroduzi::Audio();
    const ZBAudio::AudioSoundList* list = audio ? audio->AudioSoundList() : nullptr;
    if (list) Zembra::PlayOneShotSFX(&list->ButtonPositive, 1.0f);
}

}  // namespace

void VideoEarningsButtons::RegisterType() {
    Engine::ComponentRegistry::Register<VideoEarningsButtons>(TYPE_NAME)
        .Field("m_doubleButton", &VideoEarningsButtons::m_doubleButton)
        .Field("m_tripleButton", &VideoEarningsButtons::m_tripleButton)
        .Field("m_collectButton", &VideoEarningsButtons::m_collectButton)
        .Method("OnCollectPressed", &VideoEarningsButtons::OnCollectPressed)
        .Method("OnDoublePressed", &VideoEarningsButtons::OnDoublePressed)
        .Method("OnTriplePressed", &VideoEarningsButtons::OnTriplePressed);
}

// The callbacks and settings are stored before the routines start, since those read them. Both
// offers are hidden first so that neither shows before its delay is over.
void VideoEarningsButtons::Config(std::int64_t amount, std::shared_ptr<const Settings> settings,
                                  ButtonClicked onButtonClicked, VideoSuccess onVideoSuccess,
                                  bool forceTriple, std::function<void()> onAdFailed,
                                  float claimDelayOverrideSeconds) {
    m_amount = amount;
    m_settings = std::move(settings);
    m_onButtonClicked = std::move(onButtonClicked);
    m_videoSuccess = std::move(onVideoSuccess);
    m_onAdFailed = std::move(onAdFailed);

    m_doubleButton.SetActive(false);
    m_tripleButton.SetActive(false);
    m_collectButton.SetButtonText(Zembra::GetLocalisedText(COLLECT_TEXT_KEY, {m_amount}));
    if (!m_settings) {
        // Nothing to offer, and no delay to wait: the player can always collect.
        Platform::Log::Warning("game", "VideoEarningsButtons: no button settings; collect only");
        m_collectButton.SetActive(true);
        return;
    }
    if (!StartRoutine(
            ShowOfferAfter(WholeSeconds(m_settings->doubleTripleButtonDelayTime), forceTriple)))
        Platform::Log::Warning("game", "VideoEarningsButtons: started while hidden; no offer");

    // Only an override above zero counts; 0 or a negative value, such as the level-complete
    // screen's -1, takes the delay from the settings.
    const double collectDelay = claimDelayOverrideSeconds > 0.0f
                                    ? static_cast<double>(claimDelayOverrideSeconds)
                                    : WholeSeconds(m_settings->collectButtonDelayTime);
    m_collectButtonDelay = StartRoutine(ShowCollectAfter(collectDelay));
    // If the routine could not start, nothing would show the button later, so it is shown now and
    // the player is not stuck.
    if (!m_collectButtonDelay) m_collectButton.SetActive(true);
}

// Replaces just the amount and the click callback; settings, the other callbacks and the buttons
// stay as they are, and no routine starts.
void VideoEarningsButtons::Config(std::int64_t amount, ButtonClicked onButtonClicked) {
    m_amount = amount;
    m_onButtonClicked = std::move(onButtonClicked);
}

Engine::Routine VideoEarningsButtons::ShowOfferAfter(double seconds, bool forceTriple) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    // A collect accepted during the wait cancels the offer, so no video button turns up and no
    // offer is counted after the player has chosen.
    if (m_pressAccepted) co_return;
    // With a target of 3, a saved count of 2 offers the double and a count of 3 the triple. A
    // forced triple skips the count. The settings are there because Config starts this routine
    // only with them.
    const bool triple =
        forceTriple || IgnoreCount(EarningsType()) >= m_settings->ignoreDoubleTargetShowTriple;
    ShowOffer(triple ? ButtonTypePressed::TRIPLE : ButtonTypePressed::DOUBLE);
}

Engine::Routine VideoEarningsButtons::ShowCollectAfter(double seconds) {
    co_await Engine::WaitForSecondsRealtime(seconds);
    m_collectButton.SetActive(true);
}

// Remembers which offer was made, because CallCloseCallback needs it later, whichever button is
// pressed. Showing one button hides the other, so the two are not offered together.
void VideoEarningsButtons::ShowOffer(ButtonTypePressed offer) {
    m_videoRewardTryingToShow = offer;
    Zembra::IncreaseRewardAdOfferedCount();
    const bool triple = offer == ButtonTypePressed::TRIPLE;
    const ButtonConfig& shown = triple ? m_tripleButton : m_doubleButton;
    const ButtonConfig& hidden = triple ? m_doubleButton : m_tripleButton;
    shown.SetActive(true);
    hidden.SetActive(false);
    shown.SetButtonText(
        Zembra::GetLocalisedText(triple ? TRIPLE_TEXT_KEY : DOUBLE_TEXT_KEY, {m_amount}));
    shown.SetButtonInteractable(true);
}

// Needs no connection check, unlike the two video buttons.
void VideoEarningsButtons::OnCollectPressed() {
    Press(ButtonTypePressed::COLLECT);
}

void VideoEarningsButtons::OnDoublePressed() {
    // Without a connection the press is not accepted: the owner is not told, nothing is paid and
    // the buttons stay usable.
    if (!HasInternetConnection()) return Zembra::ShowPopUpInfo({});
    Press(ButtonTypePressed::DOUBLE);
}

void VideoEarningsButtons::OnTriplePressed() {
    if (!HasInternetConnection()) return Zembra::ShowPopUpInfo({});
    Press(ButtonTypePressed::TRIPLE);
}

bool VideoEarningsButtons::HasInternetConnection() {
    return Platform::Device::InternetReachability() != Platform::NetworkReachability::NotReachable;
}

std::int32_t VideoEarningsButtons::IgnoreCount(std::string_view earningsType) {
    // Counted apart for each earnings type, so ignoring offers in one place does not bring on the
    // triple in another.
    return Zembra::GetInt(IGNORE_COUNT_KEY, 0, earningsType);
}

std::string VideoEarningsButtons::EarningsType() const {
    return m_settings ? m_settings->earningsType.value_or("") : std::string();
}

// The order matters. The owner hears the click before the ad starts, so the level-complete screen
// pays the base and locks its buttons first; an ad that fails at once can then unlock them again.
// The pressed type is stored before anything closes, as CallCloseCallback reads it.
void VideoEarningsButtons::Press(ButtonTypePressed type) {
    m_pressAccepted = true;
    if (m_onButtonClicked) m_onButtonClicked(type);
    PlayPositiveSound();
    m_rewardPressed = type;
    if (type == ButtonTypePressed::COLLECT) return CallCloseCallback();

    std::string location;
    if (m_settings)
        location = (type == ButtonTypePressed::TRIPLE ? m_settings->adLocationTriple
                                                      : m_settings->adLocationDouble)
                       .value_or("");
    // Zeroed before the video: a video that ends at once settles on top of it.
    if (type == ButtonTypePressed::TRIPLE) Zembra::SetInt(IGNORE_COUNT_KEY, 0, EarningsType());
    // The ad may outlast the panel, so its callbacks go through a reference and do nothing once
    // the panel is gone.
    const Engine::Ref<VideoEarningsButtons> self(this);
    Zembra::ShowRewardAd(
        location,
        [self] {
            if (VideoEarningsButtons* panel = self.Get()) panel->CallCloseCallback();
        },
        [self] {
            if (VideoEarningsButtons* panel = self.Get()) panel->AdFailed();
        });
}

void VideoEarningsButtons::AdFailed() {
    if (m_onAdFailed) m_onAdFailed();
}

// Reached at once by a collect, otherwise only after a successful video. A collect raises the
// ignore count, for example from 2 to 3, while a double leaves it alone. If the triple was on
// offer and the settings ask for a reset, the count ends at 0 whichever button was pressed, so
// this step must follow the increase.
void VideoEarningsButtons::CallCloseCallback() {
    if (m_rewardPressed != ButtonTypePressed::DOUBLE && m_settings)
        Zembra::SetInt(IGNORE_COUNT_KEY, IgnoreCount(EarningsType()) + 1, EarningsType());
    if (m_videoRewardTryingToShow == ButtonTypePressed::TRIPLE && m_settings &&
        m_settings->resetDoubleIgnoreCount)
        Zembra::SetInt(IGNORE_COUNT_KEY, 0, EarningsType());
    // The type's value serves as the multiplier: 1 for collect, 2 for double, 3 for triple.
    if (m_videoSuccess) m_videoSuccess(m_rewardPressed, static_cast<int>(m_rewardPressed));
}

void VideoEarningsButtons::OnDestroy() {
    StopRoutine(m_collectButtonDelay);
}
