#pragma once

#include "core/UI/PopUpBase.h"
#include "core/UI/UIAnimator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace ZBRating {

// The rate prompt: five stars, then the store page for a rating at or above
// the settings' ratingReviewThreshold, or a pre-filled feedback mail below it
// (the button for it shows 1.5 s after the press, in real time, and another
// star may still be pressed meanwhile). Stars fill one after another, each
// after its position x 0.1 s of real time, so they fill while the game's
// time scale is 0; a new press stops the fills of the last one.
//
// The store path locks input and hands the https page to
// Platform::StoreReview; the prompt closes at the pause or resume that leaving
// for the store brings. A link that is not https, no `links` section, a call
// that fails, or no pause within 5 s of real time unlocks it again, and it
// stays open.
class RatePopUp : public ZBCore::UI::PopUpBase {
public:
    static constexpr const char* TYPE_NAME = "ZBRating.RatePopUp";
    static constexpr const char* TEXT_TITLE = "RatingWidget.Title";
    static constexpr const char* TEXT_GAMENAME = "Generic.GameName";
    static constexpr const char* TEXT_PLEASERATE = "RatingWidget.PleaseRate";
    static constexpr const char* TEXT_FEEDBACK = "RatingWidget.Feedback";
    static constexpr const char* TEXT_RATE = "RatingWidget.Rate";
    static constexpr const char* RATING_LOW = "RatingWidget.Low";
    static constexpr const char* RATING_HIGH = "RatingWidget.HighPrize";
    static constexpr const char* ANIM_EMPTY = "Empty";
    static constexpr const char* ANIM_FILLEDIN = "FilledIn";
    static constexpr float STAR_DELAY = 0.1f;
    static constexpr float SHOW_BUTTON_DELAY = 1.5f;
    static constexpr float STORE_PAUSE_WAIT = 5.0f;
    static constexpr const char* CLOSE_LEAVE_FEEDBACK = "Leave Feedback";
    static constexpr const char* CLOSE_NOT_NOW = "Not Now";
    static void RegisterType();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnApplicationPause(bool paused) override;

    void OnStarPressed(int stars);
    void OnConfirmPressed();
    void OnNotNowPressed();
    // Opens the store page and, when it went, waits for the game to leave.
    void OpenReviewPage();

    // URL form escaping (space as '+', reserved characters as percent codes),
    // then every '+' as "%20".
    static std::string Escape(const std::string& text);
    // The feedback mail's address, as it goes to the URL opener.
    static std::string FeedbackMailto();

    int rating() const { return m_rating; }
    bool rated() const { return m_rated; }
    bool leftFeedback() const { return m_leftFeedback; }

    std::vector<Engine::Ref<ZBCore::UI::UIAnimator>> m_stars;
    Engine::Ref<Engine::UI::Text> m_title;
    Engine::Ref<Engine::UI::Text> m_content;
    Engine::Ref<Engine::UI::Text> m_buttonText;
    Engine::Ref<Engine::GameObject> m_button;
    Engine::Ref<Engine::GameObject> m_closeButton;
    Engine::Ref<Engine::GameObject> m_lockInputLayer;

private:
    void LeaveFeedback();
    void ShowConfirm(const char* textKey);
    void Unlock();
    void Halt(Engine::RoutineHandle& handle);

    int m_rating = 0;
    bool m_rated = false;
    bool m_leftFeedback = false;
    Engine::RoutineHandle m_showButtonsCoroutine;
    Engine::RoutineHandle m_storeWait;
    std::vector<Engine::RoutineHandle> m_starFills;
};

}  // namespace ZBRating
