/*
 * Gives the shared event parameter values one spelling each, as plain C string constants with no
 * state or logic. The text is what an event carries, so renaming a constant changes nothing in the
 * data, while editing its text does.
 */
#pragma once

namespace ZBAnalytics::Analytics {

// Parameter values the named events share. Each constant is its value in upper case, but for a few
// kept under older names.
struct ParamValues {
    // These are pointers, so == between one and another string pointer compares addresses; compare
    // through std::string or std::string_view to compare the text.
    static constexpr const char* GAME_OVER = "game_over";
    // The plain value is also the start of the two below it, so a match on a prefix would mix all
    // three.
    static constexpr const char* PAUSE = "pause";
    static constexpr const char* PAUSE_RETRY = "pause_retry";
    static constexpr const char* PAUSE_QUIT = "pause_quit";
    static constexpr const char* CONTINUE_NO_THANKS = "continue_no_thanks";
    static constexpr const char* ENDLESS = "endless";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* FAILED = "failed";
    static constexpr const char* RETRY = "retry";
    static constexpr const char* NEXT_LEVEL = "next_level";
    static constexpr const char* SKIP = "skip";
    static constexpr const char* AUTO_NEXT_LEVEL = "auto_next_level";
    static constexpr const char* AUTO_HOME = "auto_home";
    static constexpr const char* YES = "yes";
    static constexpr const char* NO = "no";
    static constexpr const char* ON = "on";
    static constexpr const char* OFF = "off";
    static constexpr const char* COSMETICS = "cosmetics";
    static constexpr const char* HOME = "home";
    static constexpr const char* CLOSED = "closed";
    // The text is "roll", not "rolled": a filter built from the constant's name would miss it.
    static constexpr const char* ROLLED = "roll";
    static constexpr const char* LEVEL_FINISHED = "level_finished";
    static constexpr const char* LEVEL_SELECT = "level_select";
    static constexpr const char* SETTINGS = "settings";
    static constexpr const char* MENU = "menu";
    static constexpr const char* GAME = "game";
    static constexpr const char* VIDEO = "video";
    static constexpr const char* INTERACTIVE = "interactive";
    static constexpr const char* ALL = "all";
    static constexpr const char* PLAYER = "player";
    static constexpr const char* ENEMY = "enemy";
};

}  // namespace ZBAnalytics::Analytics
