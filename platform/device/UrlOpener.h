#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Hands a link to the device: a web page to the browser, a mailto: link to
// the mail program. Only http, https and mailto links are opened; anything
// else (file:, javascript:, intent:, custom schemes, links with spaces or
// control characters) is refused with a log line. On the desktop a link is
// only recorded unless the device profile's launchUrls asks for the real
// browser (xdg-open, started without a shell).
class UrlOpener {
public:
    // True when the link was accepted (recorded, and launched when asked).
    static bool Open(std::string_view url);
    // Whether Open would accept the link.
    static bool IsAllowed(std::string_view url);

    // Accepted links, oldest first.
    static std::vector<std::string> Opened();
    static void Reset();
};

}  // namespace Platform
