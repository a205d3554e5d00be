/*
 * Runs the rate prompt from the first star to the close. OnStarPressed stores the rating and,
 * through ShowConfirm, brings up the confirm button at once or after a delay; OnConfirmPressed
 * holds the same rating against Threshold() again to pick the store page or the mail. Star fills,
 * the delayed button and the wait for the store run as routines, which Halt stops before new ones
 * of their kind start. m_rated ends the choosing of stars, and m_leftFeedback marks the time
 * between opening the store page and the game's pause.
 */
#include "services/gdpr/RatePopUp.h"

#include "core/Audio/AudioSoundList.h"
#include "core/Localisation/TextManager.h"
#include "core/Utils/CompositeFormat.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/LocalisationAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/StoreReview.h"
#include "platform/device/UrlOpener.h"
#include "settings/GameSettings.h"

#include <fmt/format.h>

namespace ZBRating {

namespace {

constexpr const char* CATEGORY = "rating";

std::string Localised(const std::string& key) {
    auto* localisation = ZBCore::Ziroduzi::Localisation();
    return localisation ? localisation->GetLocalisedString(key)
                        : std::string(ZBLocalisation::TextManager::KEY_NOT_FOUND);
}

// A format that does not read is shown as it stands.
std::string Formatted(const std::string& format, const std::string& argument) {
    const ZBCore::Utils::FormatArg args[] = {ZBCore::Utils::FormatArg(argument)};
    return ZBCore::Utils::FormatComposite(format, args).value_or(format);
}

std::shared_ptr<ZBGameSettings::GameSettings> Settings() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

int Threshold() {
    auto settings = Settings();
    return settings && settings->ratingsSettings ? settings->ratingsSettings->ratingReviewThreshold
                                                 : 4;
}

void PlayButtonNegative() {
    auto* audio = ZBCore::Ziroduzi::Audio();
    if (!audio) return;
    const ZBAudio::AudioSoundList* list = audio->AudioSoundList();
    audio->PlaySFX(list ? &list->ButtonNegative : nullptr);
}

void SendRated(int rating) {
    if (auto* analytics = ZBCore::Ziroduzi::Analytics())
        analytics->SendEvent("rate_us_pressed", "rating", std::to_string(rating));
}

// The star comes by value so that the coroutine frame holds its own Ref through the wait; it is
// looked up only afterwards, as the star may be gone by then.
Engine::Routine FillLater(Engine::Ref<ZBCore::UI::UIAnimator> star, float seconds) {
    co_await Engine::WaitForSecondsRealtime{seconds};
    if (auto* animator = star.Get()) animator->PlayAnimation(RatePopUp::ANIM_FILLEDIN);
}

}  // namespace

void RatePopUp::OnCreate() {
    CreateSchema();
}

void RatePopUp::OnFirstFrame() {
    if (auto* title = m_title.Get())
        title->SetText(Formatted(Localised(TEXT_TITLE), Localised(TEXT_GAMENAME)));
    if (auto* content = m_content.Get()) content->SetText(Localised(TEXT_PLEASERATE));
    if (auto* button = m_button.Get()) button->SetActive(false);
}

void RatePopUp::Halt(Engine::RoutineHandle& handle) {
    if (handle.IsRunning()) StopRoutine(handle);
    handle = {};
}

void RatePopUp::ShowConfirm(const char* textKey) {
    if (auto* text = m_buttonText.Get()) text->SetText(Localised(textKey));
    if (auto* button = m_button.Get()) button->SetActive(true);
    // From here on OnStarPressed ignores presses, so the rating that is reported is also the one
    // confirmed.
    m_rated = true;
}

void RatePopUp::OnStarPressed(int stars) {
    if (m_rated) return;
    PlayButtonNegative();
    m_rating = stars;
    // The fills of an earlier press would fill stars above this rating.
    for (auto& fill : m_starFills)
        Halt(fill);
    m_starFills.clear();
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        // Each star is emptied first, then those below the rating get a timed fill: a press of 3
        // fills indexes 0, 1 and 2 after 0, 0.1 and 0.2 s.
        if (auto* star = m_stars[i].Get()) star->PlayAnimation(ANIM_EMPTY);
        if (static_cast<int>(i) < stars)
            m_starFills.push_back(
                StartRoutine(FillLater(m_stars[i], static_cast<float>(i) * STAR_DELAY)));
    }
    if (stars >= Threshold()) {
        if (auto* content = m_content.Get()) content->SetText(Localised(RATING_HIGH));
        // An earlier low press may still have its button pending; left running, it would change
        // the label to the feedback text and send a second event.
        Halt(m_showButtonsCoroutine);
        ShowConfirm(TEXT_RATE);
        SendRated(stars);
        return;
    }
    if (auto* content = m_content.Get()) content->SetText(Localised(RATING_LOW));
    Halt(m_showButtonsCoroutine);
    // Restarting the wait means only the last low press is reported: 1 star, then 2 within the
    // delay, sends just 2 (with a threshold of 4). The routine gets self as a parameter because a
    // lambda's captures would die with the temporary closure, while parameters live in the
    // coroutine frame.
    m_showButtonsCoroutine = StartRoutine([](RatePopUp* self) -> Engine::Routine {
        co_await Engine::WaitForSecondsRealtime{SHOW_BUTTON_DELAY};
        self->ShowConfirm(TEXT_FEEDBACK);
        SendRated(self->m_rating);
    }(this));
}

void RatePopUp::OnConfirmPressed() {
    PlayButtonNegative();
    // Offline, the prompt stays open with its rating kept, so the player can confirm again later.
    if (Platform::Device::InternetReachability() == Platform::NetworkReachability::NotReachable) {
        if (auto* core = ZBCore::Ziroduzi::Core()) core->ShowPopUpInfo({});
        return;
    }
    if (m_rating < Threshold()) {
        LeaveFeedback();
        if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_LEAVE_FEEDBACK);
        Close();
        return;
    }
    // Locked before the store is called; the failing ways out of OpenReviewPage and the end of its
    // wait unlock it again.
    if (auto* lock = m_lockInputLayer.Get()) lock->SetActive(true);
    OpenReviewPage();
}

void RatePopUp::OpenReviewPage() {
    auto settings = Settings();
    const bool android = Platform::Device::Profile().platform == Platform::DeviceProfile::ANDROID;
    std::optional<std::string> url;
    if (settings && settings->links)
        url = android ? settings->links->appstoreAndroidURL : settings->links->appstoreIOSURL;
    if (!url) {
        Platform::Log::Warning(CATEGORY, "no store page in the settings' links");
        Unlock();
        return;
    }
    if (!Platform::StoreReview::OpenStorePage(*url)) {
        Unlock();
        return;
    }
    // Set on the store path only, not for the mail: OnApplicationPause closes the prompt only
    // while this is true.
    m_leftFeedback = true;
    Halt(m_storeWait);
    m_storeWait = StartRoutine([](RatePopUp* self) -> Engine::Routine {
        co_await Engine::WaitForSecondsRealtime{STORE_PAUSE_WAIT};
        // The store never came up: the player may try again or dismiss it.
        self->m_leftFeedback = false;
        self->Unlock();
    }(this));
}

void RatePopUp::Unlock() {
    if (auto* lock = m_lockInputLayer.Get()) lock->SetActive(false);
}

// The argument is ignored because a pause and a resume both count as having left; clearing
// m_leftFeedback before Close() lets the second of the two pass without closing again.
void RatePopUp::OnApplicationPause(bool) {
    if (!m_leftFeedback) return;
    m_leftFeedback = false;
    Halt(m_storeWait);
    Unlock();
    Platform::Log::Info(CATEGORY, "rate prompt closed: the game left for the store");
    Close();
}

void RatePopUp::OnNotNowPressed() {
    PlayButtonNegative();
    if (auto schema = GetSchema()) schema->SetCloseType(CLOSE_NOT_NOW);
    Close();
}

std::string RatePopUp::Escape(const std::string& text) {
    std::string escaped;
    // Unsigned, so a byte above 127 prints as two hex digits: the UTF-8 bytes of é become %C3%A9.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            escaped += static_cast<char>(c);
        } else if (c == ' ') {
            escaped += '+';
        } else {
            escaped += fmt::format("%{:02X}", c);
        }
    }
    std::string out;
    // A plus in the input is already %2B by now, so each '+' left stands for a space: "a b+c"
    // becomes "a+b%2Bc", then "a%20b%2Bc".
    for (char c : escaped) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string RatePopUp::FeedbackMailto() {
    const std::string game = Localised(TEXT_GAMENAME);
    auto* server = ZBCore::Ziroduzi::Server();
    const std::string player = server ? server->GetPlayerID() : std::string();
    const std::string recipient = Formatted(Localised("Feedback.EmailRecipient"), game);
    // Escaped after the formatting, so that an '&' in the inserted game name becomes %26 and
    // cannot end the subject field.
    const std::string subject = Escape(Formatted(Localised("Feedback.EmailSubject"), game));
    const std::string body = Escape(Formatted(Localised("Feedback.EmailBody"), player));
    return "mailto:" + recipient + "?subject=" + subject + "&body=" + body;
}

void RatePopUp::LeaveFeedback() {
    PlayButtonNegative();
    Platform::UrlOpener::Open(FeedbackMailto());
}

}  // namespace ZBRating
