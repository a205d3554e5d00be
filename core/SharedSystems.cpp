/*
 * Turns a system number into printable text by using the number as an index into a fixed table.
 */
#include "core/SharedSystems.h"

namespace {
// Order matters: SERVER is 0 and OS_MESSAGES is 1, so a new name must sit at its number's
// position.
constexpr const char* NAMES[] = {
    "SERVER",          "OS_MESSAGES",   "HTTP_REQUEST",   "HTTP_RESPONSE",   "SERVER_OBJECT",
    "SERVER_CACHE",    "ANALYTICS",     "UA_ANALYTICS",   "AUDIO",           "SCREEN_MANAGER",
    "POPUP_MANAGER",   "DRAG_AND_DROP", "QUEST",          "UIIMAGE_PICKER",  "CAMERA_FEED",
    "CORE",            "WEB_IMAGE",     "FACEBOOK_HELPER", "MARKET",         "ADS",
    "GDPR",            "TEXT_MANAGER",  "UPGRADES_SERVER", "APPS_FLYER",     "DEBUG_UTILS",
    "MENU_MEDIATOR",   "NOTIFICATIONS", "SAVE_DATA",      "EVERYPLAY",       "CROSS_PROMOTION",
    "GAME_SETTINGS",   "MUTATION_HISTORY", "SPECIAL_OFFER", "XPSYSTEM",      "ECONOMY",
    "THEME_MANAGER",   "NETWORK_MANAGER", "SUBSCRIPTIONS", "PLAYER",         "HAPTICS",
    "FORCE_AB_TEST",   "CLIENT_AB",     "ATTRIBUTION",    "RATING",          "ANALYTICS_V2",
    "GAME_CORE",       "XPROMO",        "WEB_RESOURCES",  "LOADING",         "MAX_SYSTEMS"};
// Catches a missing or extra name at compile time, but not two names swapped.
static_assert(sizeof(NAMES) / sizeof(NAMES[0]) == SharedSystems::MAX_SYSTEMS + 1);
}  // namespace

const char* SharedSystems::Name(int system) {
    // MAX_SYSTEMS itself has an entry: 49 gives "MAX_SYSTEMS", while 50 and -1 give "UNKNOWN".
    if (system < 0 || system > MAX_SYSTEMS) return "UNKNOWN";
    return NAMES[system];
}
