#pragma once

#include <string>
#include <string_view>

namespace ZBServer {

// The backend client's build settings: the base address of the live backend and the one shared
// by the test environments (UAT and staging). Both default to the build's values
// (POLICE_BACKEND_LIVE_URI, POLICE_BACKEND_TEST_URI; empty unless the build sets them); the
// application sets them at start-up to the backend it runs against (the embedded stand-in's
// address, or `police --backend URL`). Every address ends with "/". Main thread only.
class ServerBuildSettings {
public:
    static const std::string& LiveBaseURI();
    static const std::string& TestBaseURI();
    static void SetLiveBaseURI(std::string_view uri);
    static void SetTestBaseURI(std::string_view uri);
    // Both at once.
    static void SetBaseURIs(std::string_view uri);
    // The host of the typed analytics' built-in test endpoint (POLICE_ANALYTICS_QA_URI unless
    // set; the application sets it with the others). Empty: there is none, and uploads wait.
    static const std::string& AnalyticsQAURI();
    static void SetAnalyticsQAURI(std::string_view uri);
    // Back to the build's values (and the timings below to their defaults).
    static void Reset();

    // Every hold, back-off and re-check of the client (the 202 and maintenance holds, the
    // retries of an unanswered entry, of the player's creation and fetch, the freeze re-check)
    // is this many times its length: 1 unless a test run shortens them.
    static double HoldScale();
    static void SetHoldScale(double scale);
    // How long a backend call may take when its caller names no time-out, seconds.
    static constexpr double DEFAULT_REQUEST_DEADLINE_SECONDS = 15;
    static double RequestDeadline();
    static void SetRequestDeadline(double seconds);

    // `uri` with a "/" at its end.
    static std::string WithTrailingSlash(std::string_view uri);
};

}  // namespace ZBServer
