/*
 * Accepts or refuses a link by its characters and scheme, keeps every accepted one in a list, and
 * starts the desktop's opener when the profile asks for it. Open runs IsAllowed first, so nothing
 * unchecked is recorded or launched. The list is shared by all callers behind a mutex; Opened
 * hands out a copy.
 */
#include "platform/device/UrlOpener.h"

#include "platform/device/Device.h"
#include "platform/device/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace Platform {

namespace {

constexpr const char* CATEGORY = "url";
constexpr const char* LAUNCHER = "xdg-open";
constexpr const char* ALLOWED_SCHEMES[] = {"http", "https", "mailto"};

std::mutex s_mutex;
std::vector<std::string> s_opened;

std::string LowerScheme(std::string_view url) {
    // Without a colon the scheme is empty, which matches no allowed one.
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

// Printable ASCII and UTF-8 bytes only: no spaces, controls or DEL, which a
// browser or mail program might read as the end of the link or as options.
bool HasOnlyLinkCharacters(std::string_view url) {
    return std::all_of(url.begin(), url.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c > 0x20 && c != 0x7f;
    });
}

void Launch(const std::string& url) {
    std::string program = LAUNCHER;
    std::string argument = url;
    // posix_spawnp wants writable strings, hence the local copies. The link is a single argument,
    // however it is written.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, LAUNCHER, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error(CATEGORY, "could not start {}: {}", LAUNCHER, std::strerror(rc));
        return;
    }
    // Reap it without making the caller wait for the browser.
    std::thread([pid] {
        int status = 0;
        // Without this wait the finished child would stay as a zombie; the detached thread carries
        // only the pid.
        waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    if (!HasOnlyLinkCharacters(url)) return false;
    const std::string scheme = LowerScheme(url);
    if (std::none_of(std::begin(ALLOWED_SCHEMES), std::end(ALLOWED_SCHEMES),
                     [&](const char* allowed) { return scheme == allowed; })) {
        return false;
    }
    // The scheme matched, so a colon follows it and the offset is within the text.
    std::string_view rest = url.substr(scheme.size() + 1);
    if (scheme == "mailto") return true;
    // A web link names a host.
    return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
}

// True means accepted, not shown: a launcher that fails to start is only logged. The lock covers
// the list alone and is released before logging and launching.
bool UrlOpener::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        Log::Warning(CATEGORY, "refused to open {:?}: only http, https and mailto links open", url);
        return false;
    }
    std::string link(url);
    {
        std::lock_guard lock(s_mutex);
        s_opened.push_back(link);
    }
    Log::Info(CATEGORY, "open {}", link);
    if (Device::Profile().launchUrls) Launch(link);
    return true;
}

std::vector<std::string> UrlOpener::Opened() {
    std::lock_guard lock(s_mutex);
    return s_opened;
}

void UrlOpener::Reset() {
    std::lock_guard lock(s_mutex);
    s_opened.clear();
}

}  // namespace Platform
