/*
 * Keeps the client's backend addresses and timings as process-wide state behind static accessors.
 * Each address is a function-local static first filled from its build macro, and setters assign to
 * that same string, so a reference taken earlier from a getter shows the new value. Checks happen
 * on the way in: addresses pass through WithTrailingSlash and timings through a
 * finite-and-positive test, so the getters return what is stored.
 */
#include "server/ServerBuildSettings.h"

#include <cmath>

#ifndef POLICE_BACKEND_LIVE_URI
#define POLICE_BACKEND_LIVE_URI ""
#endif
#ifndef POLICE_BACKEND_TEST_URI
#define POLICE_BACKEND_TEST_URI ""
#endif
#ifndef POLICE_ANALYTICS_QA_URI
#define POLICE_ANALYTICS_QA_URI ""
#endif

namespace ZBServer {

namespace {

// Built on first call, so code that runs during another file's static initialisation still gets a
// constructed string.
std::string& Live() {
    static std::string uri = ServerBuildSettings::WithTrailingSlash(POLICE_BACKEND_LIVE_URI);
    return uri;
}

std::string& Test() {
    static std::string uri = ServerBuildSettings::WithTrailingSlash(POLICE_BACKEND_TEST_URI);
    return uri;
}

std::string& AnalyticsQA() {
    static std::string uri = ServerBuildSettings::WithTrailingSlash(POLICE_ANALYTICS_QA_URI);
    return uri;
}

double s_holdScale = 1;
double s_requestDeadline = ServerBuildSettings::DEFAULT_REQUEST_DEADLINE_SECONDS;

}  // namespace

const std::string& ServerBuildSettings::LiveBaseURI() {
    return Live();
}

const std::string& ServerBuildSettings::TestBaseURI() {
    return Test();
}

void ServerBuildSettings::SetLiveBaseURI(std::string_view uri) {
    Live() = WithTrailingSlash(uri);
}

void ServerBuildSettings::SetTestBaseURI(std::string_view uri) {
    Test() = WithTrailingSlash(uri);
}

void ServerBuildSettings::SetBaseURIs(std::string_view uri) {
    SetLiveBaseURI(uri);
    SetTestBaseURI(uri);
}

void ServerBuildSettings::Reset() {
    SetLiveBaseURI(POLICE_BACKEND_LIVE_URI);
    SetTestBaseURI(POLICE_BACKEND_TEST_URI);
    SetAnalyticsQAURI(POLICE_ANALYTICS_QA_URI);
    s_holdScale = 1;
    s_requestDeadline = DEFAULT_REQUEST_DEADLINE_SECONDS;
}

const std::string& ServerBuildSettings::AnalyticsQAURI() {
    return AnalyticsQA();
}

void ServerBuildSettings::SetAnalyticsQAURI(std::string_view uri) {
    AnalyticsQA() = WithTrailingSlash(uri);
}

double ServerBuildSettings::HoldScale() {
    return s_holdScale;
}

void ServerBuildSettings::SetHoldScale(double scale) {
    // NaN, infinity, zero and negatives fall back to 1, while 0.01 is kept.
    s_holdScale = std::isfinite(scale) && scale > 0 ? scale : 1;
}

double ServerBuildSettings::RequestDeadline() {
    return s_requestDeadline;
}

void ServerBuildSettings::SetRequestDeadline(double seconds) {
    s_requestDeadline =
        std::isfinite(seconds) && seconds > 0 ? seconds : DEFAULT_REQUEST_DEADLINE_SECONDS;
}

std::string ServerBuildSettings::WithTrailingSlash(std::string_view uri) {
    std::string text(uri);
    // An empty address stays empty instead of becoming "/", so "not set" remains recognisable;
    // "a/b" becomes "a/b/" and "a/b/" is unchanged.
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

}  // namespace ZBServer
