/*
 * Gathers event names as compile-time C strings, to be passed as the eventName of AnalyticsHandler
 * calls such as SendEvent, which take them as std::string. It holds no mutable state. The string
 * is what gets passed on, so renaming a constant leaves the event unchanged, while editing its
 * text creates a different event. Compare these as std::string or std::string_view, since == on
 * two char pointers compares addresses and not text.
 */
#pragma once

namespace ZBAnalytics::Analytics {

// The names of the named events callers send. Each constant is its value in upper case, but for a
// few kept under older names.
struct Events {
    // The text does not follow the constant's name, so look for forced_upgrade_popup in collected
    // data, not force_upgrade_shown.
    static constexpr const char* FORCE_UPGRADE_SHOWN = "forced_upgrade_popup";
    static constexpr const char* NO_INTERNET_CONNECTION = "no_internet_connection";
    // The platform is part of the event name itself, so acceptances on another platform need a
    // name of their own.
    static constexpr const char* PUSH_NOTIFICATIONS_ACCEPTED_IOS =
        "push_notifications_accepted_ios";
    static constexpr const char* NEW_GAME_INSTALLATION = "new_game_installation";
    // A named event for the dispatcher. The session records that AnalyticsManager logs at pause
    // and resume are typed ones and take a separate route.
    static constexpr const char* SESSION_LENGTH = "session_length";
    // Neither this text nor the next has an underscore, and UI_BUTTON stands for uiselect; a
    // search for ui_screen or ui_button finds neither.
    static constexpr const char* UI_SCREEN = "uiscreen";
    static constexpr const char* UI_BUTTON = "uiselect";
    // Written in camel case, unlike its neighbours. String comparison is case-sensitive, so a
    // lower-cased copy would not match.
    static constexpr const char* IMAGE_OVER_SIZE_LIMIT = "imageOverSizeLimit";
    static constexpr const char* AD_INTERSTITIAL_DISPLAYED = "ad_interstitial_displayed";
    // Interstitials have two failure names, this one and ad_interstitial_not_loaded, where
    // rewarded and playable ads have a single one ending in failed. A total of failures over the
    // ad formats has to add both.
    static constexpr const char* AD_INTERSTITIAL_SHOW_FAILED = "ad_interstitial_show_failed";
    static constexpr const char* AD_INTERSTITIAL_NOT_LOADED = "ad_interstitial_not_loaded";
    static constexpr const char* AD_REWARD_DISPLAYED = "ad_reward_displayed";
    static constexpr const char* AD_INTERSTITIAL_CLOSED = "ad_interstitial_closed";
    static constexpr const char* AD_INTERSTITIAL_CLICKED = "ad_interstitial_clicked";
    // Closing, rewarding and skipping have separate names, so a count of ad_reward_closed is not a
    // count of rewards given.
    static constexpr const char* AD_REWARD_CLOSED = "ad_reward_closed";
    static constexpr const char* AD_REWARD_REWARDED = "ad_reward_rewarded";
    static constexpr const char* AD_REWARD_SKIPPED = "ad_reward_skipped";
    static constexpr const char* AD_REWARD_FAILED = "ad_reward_failed";
    static constexpr const char* AD_BANNER_CLICKED = "ad_banner_clicked";
    static constexpr const char* AD_VIDEO_CONTINUE = "ad_video_continue";
    // The playable names use the same endings as the rewarded ones (displayed, closed, rewarded,
    // failed), but there is none for skipped.
    static constexpr const char* AD_PLAYABLE_REWARDED = "ad_playable_rewarded";
    static constexpr const char* AD_PLAYABLE_FAILED = "ad_playable_failed";
    static constexpr const char* AD_PLAYABLE_CLOSED = "ad_playable_closed";
    static constexpr const char* AD_PLAYABLE_DISPLAYED = "ad_playable_displayed";
    // This text is also the beginning of adAttributionAnonPlayer, so match the whole name: a
    // prefix test would count both events as one.
    static constexpr const char* AD_ATTRIBUTION = "adAttribution";
    static constexpr const char* AD_ATTRIBUTION_ANON_PLAYER = "adAttributionAnonPlayer";
    static constexpr const char* TUTORIAL_PLAYED = "tutorial_played";
    // The EVERYPLAY part of this name and the next is absent from their texts, which begin with
    // replay_moment.
    static constexpr const char* EVERYPLAY_REPLAY_MOMENT_CLICKED = "replay_moment_clicked";
    // Distinct from MOMENT_SHARED below: replay_moment_shared contains moment_shared, so a
    // substring search returns both events.
    static constexpr const char* EVERYPLAY_MOMENT_SHARED = "replay_moment_shared";
    static constexpr const char* GAME_OVER = "game_over";
    static constexpr const char* ADVENTURE_RETRY = "adventure_retry";
    static constexpr const char* ADVENTURE_HOME = "adventure_home";
    static constexpr const char* ADVENTURE_NEXT = "adventure_next";
    static constexpr const char* LEVEL_SKIPPED = "level_skipped";
    static constexpr const char* ADVENTURE_PRESSED = "adventure_pressed";
    static constexpr const char* FACEBOOK_LOGIN_SUCCESS = "facebook_login_success";
    static constexpr const char* FACEBOOK_LOGIN_FAIL = "facebook_login_fail";
    static constexpr const char* MOMENT_SHARED = "moment_shared";
    // The constant ends in CLICK but the text in clicked.
    static constexpr const char* AMBIENT_VIDEO_CLICK = "ambient_video_clicked";
    // The text starts with zembra_, like the three names after it, and is a different event from
    // ad_banner_clicked above.
    static constexpr const char* BANNER_ADD_CLICK = "zembra_banner_clicked";
    static constexpr const char* ZEMBRA_INTERSITIAL_DISPLAYED = "zembra_intersitial_displayed";
    static constexpr const char* ZEMBRA_INTERSITIAL_CLICKED = "zembra_intersitial_clicked";
    static constexpr const char* ZEMBRA_INTERSITIAL_CLOSED = "zembra_intersitial_closed";
    static constexpr const char* NATIVE_RATEAPP_SHOW = "native_rateapp_show";
    static constexpr const char* RATE_US_PRESSED = "rate_us_pressed";
    static constexpr const char* COMPETITION_ACKNOWLEDGED = "competition_acknowledged";
    static constexpr const char* COMPETITION_PICKED_TEAM = "competition_picked_team";
    static constexpr const char* COMPETITION_STATS_PRESSED = "competition_stats_pressed";
    static constexpr const char* COMPETITION_PRIZE_CLAIMED = "competition_prize_claimed";
    static constexpr const char* COMPETITION_PERSONAL_GOAL_ACHIEVED =
        "competition_personal_goal_achieved";
    static constexpr const char* DOUBLE_XP_DISPLAYED = "double_xp_displayed";
    static constexpr const char* DOUBLE_XP_ACCEPTED = "double_xp_accepted";
    static constexpr const char* PRIZE_AWARDED = "prize_awarded";
    static constexpr const char* PRIZE_REROLL = "prize_reroll";
    static constexpr const char* COSMETICS_PRESSED = "cosmetics_pressed";
    static constexpr const char* COSMETICS_CHANGED = "costmetics_changed";
    static constexpr const char* VIDEO_TO_LEVEL_UP_OFFERED = "video_to_level_up_offered";
    static constexpr const char* VIDEO_TO_LEVEL_UP_ACCEPTED = "video_to_level_up_accepted";
    static constexpr const char* SPECIAL_OFFER_POPUP = "special_offer_popup";
    static constexpr const char* FREE_PRIZE_COLLECTED = "free_prize_collected";
    static constexpr const char* ITEM_EQUIPPED = "item_equipped";
    static constexpr const char* EMAIL_FEEDBACK_CLICKED = "email_feedback_clicked";
    static constexpr const char* FACEBOOK_CLICKED = "facebook_clicked";
    static constexpr const char* TWITTER_CLICKED = "twitter_clicked";
    // The four toggle names do not say whether the setting went on or off. A caller that wants
    // this recorded has to add it as a parameter, with a SendEvent overload that takes one.
    static constexpr const char* SOUND_TOGGLED = "sound_toggled";
    static constexpr const char* HAPTIC_TOGGLED = "haptic_toggled";
    static constexpr const char* MUSIC_TOGGLED = "music_toggled";
    static constexpr const char* SFX_TOGGLED = "sfx_toggled";
    static constexpr const char* GDPR_POPUP_SHOWN = "gdpr_popup_shown";
    static constexpr const char* GDPR_LINK_PRESSED = "gdpr_link_pressed";
    static constexpr const char* GDPR_NO_THANKS_PRESSED = "gdpr_no_thanks_pressed";
    static constexpr const char* GDPR_I_AGREE_OK_PRESSED = "gdpr_I_agree_ok_pressed";
    static constexpr const char* MISSION_SWAP = "mission_swap";
    static constexpr const char* MISSION_COMPLETE = "mission_complete";
    // Contains prize_awarded, the text of PRIZE_AWARDED, so the two are told apart only by
    // comparing whole names.
    static constexpr const char* MULTI_PRIZE_AWARDED = "multi_prize_awarded";
    static constexpr const char* TRAVEL_TO_WORLD = "travel_to_world";
    // Contains game_over, so a substring search for GAME_OVER's text also returns this event.
    static constexpr const char* AR_GAME_OVER_STATS = "ar_game_over_stats";
    static constexpr const char* AR_GAME_STARTED = "ar_game_started";
    static constexpr const char* AR_PRESSED = "ar_pressed";
    static constexpr const char* AR_NEXT_OPTION = "ar_next_option";
    static constexpr const char* AR_LOST_CONNECTION = "ar_lost_connection";
    static constexpr const char* USERNAME_CHANGED = "username_changed";
    static constexpr const char* SETTINGS_PRESSED = "settings_pressed";
    static constexpr const char* VIDEO_FOR_COINS = "video_for_coins";
    static constexpr const char* GATCHA_SPIN = "gatcha_spin";
    static constexpr const char* GATCHA_RESPIN = "gatcha_respin";
    static constexpr const char* SETTINGS_PUBLISH_PRESSED = "settings_publish_pressed";
    static constexpr const char* UPGRADE_PRESSED = "upgrade_pressed";
    static constexpr const char* PRIZE_SCREEN = "prize_screen";
    static constexpr const char* PROGRESS_REWARD = "progress_reward";
    static constexpr const char* GDPR_COMPLETE = "gdpr_complete";
    static constexpr const char* GDPR_LEARN_MORE = "gdpr_learn_more";
    static constexpr const char* GDPR_AWESOME = "gdpr_awesome";
    // The generic and the settings consent each have a base name and a second one with _changed
    // added. A prefix test on the base name takes in both, which would mix the two events in a
    // count.
    static constexpr const char* GDPR_CONSENT_GENERIC = "gdpr_consent_generic";
    static constexpr const char* GDPR_CONSENT_GENERIC_CHANGED = "gdpr_consent_generic_changed";
    static constexpr const char* GDPR_CONSENT_SETTINGS = "gdpr_consent_settings";
    static constexpr const char* GDPR_CONSENT_SETTINGS_CHANGED = "gdpr_consent_settings_changed";
    static constexpr const char* GDPR_INTERRUPTING_POPUP = "gdpr_interrupting_popup";
};

}  // namespace ZBAnalytics::Analytics
