#include "platform/device/Permissions.h"

#include <mutex>
#include <set>

namespace Platform {

namespace {

struct State {
    std::mutex mutex;
    std::set<std::string, std::less<>> denied;
    std::vector<std::string> requests;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool Permissions::HasUserAuthorizedPermission(std::string_view permission) {
    std::lock_guard lock(S().mutex);
    return S().denied.find(permission) == S().denied.end();
}

void Permissions::RequestUserPermission(std::string_view permission) {
    std::lock_guard lock(S().mutex);
    S().requests.emplace_back(permission);
}

void Permissions::SetGranted(std::string_view permission, bool granted) {
    std::lock_guard lock(S().mutex);
    if (granted) {
        if (auto it = S().denied.find(permission); it != S().denied.end()) S().denied.erase(it);
    } else {
        S().denied.emplace(permission);
    }
}

std::vector<std::string> Permissions::Requests() {
    std::lock_guard lock(S().mutex);
    return S().requests;
}

void Permissions::Reset() {
    std::lock_guard lock(S().mutex);
    S().denied.clear();
    S().requests.clear();
}

}  // namespace Platform
