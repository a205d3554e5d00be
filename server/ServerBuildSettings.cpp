#include "server/ServerBuildSettings.h"

#ifndef POLICE_BACKEND_LIVE_URI
#define POLICE_BACKEND_LIVE_URI ""
#endif
#ifndef POLICE_BACKEND_TEST_URI
#define POLICE_BACKEND_TEST_URI ""
#endif

namespace ZBServer {

namespace {

std::string& Live() {
    static std::string uri = ServerBuildSettings::WithTrailingSlash(POLICE_BACKEND_LIVE_URI);
    return uri;
}

std::string& Test() {
    static std::string uri = ServerBuildSettings::WithTrailingSlash(POLICE_BACKEND_TEST_URI);
    return uri;
}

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
}

std::string ServerBuildSettings::WithTrailingSlash(std::string_view uri) {
    std::string text(uri);
    if (!text.empty() && text.back() != '/') text.push_back('/');
    return text;
}

}  // namespace ZBServer
