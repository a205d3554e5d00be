/*
 * Parks event lists as numbered page files and hands them to an upload callback later. SaveEvents
 * writes a page and moves the counter on; GotUserID, run by settings updates after Init, walks the
 * pages from the lowest number up and sends them. The files found on disk decide what is uploaded,
 * while the counter kept in Prefs only suggests where the next page number starts, so the two may
 * disagree without a page being overwritten.
 */
#include "services/analytics/AnalyticLocalStorage.h"

#include "core/json/JsonSerializer.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "settings/GameSettingsEvents.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

namespace ZBAnalytics::Analytics {

using ZBCore::Events::SubscriberId;
using ZBGameSettings::GameSettingsEvents;

AnalyticLocalStorage::AnalyticLocalStorage(Upload upload, HasPlayer hasPlayer)
    : m_upload(std::move(upload)), m_hasPlayer(std::move(hasPlayer)) {}

AnalyticLocalStorage::~AnalyticLocalStorage() {
    if (m_subscribed) GameSettingsEvents::GameSettingsUpdated.Unsubscribe(SubscriberId::Key(this));
}

void AnalyticLocalStorage::Init() {
    // A negative stored count becomes 0. The count is read again on every call, but the
    // subscription is made once.
    m_numPages = std::max(0, Platform::Prefs::GetInt(PREFS_KEY, 0));
    if (m_subscribed) return;
    m_subscribed = true;
    GameSettingsEvents::GameSettingsUpdated.Subscribe(SubscriberId::Key(this),
                                                      [this, alive = std::weak_ptr<int>(m_alive)] {
                                                          if (!alive.expired()) GotUserID();
                                                      });
}

std::filesystem::path AnalyticLocalStorage::PagePath(int page) {
    return Platform::Paths::PersistentDataPath() / (std::string(SAVE_FILE) + std::to_string(page));
}

// Sorts by number, since directory order is unspecified and page 10 must follow page 9. If the
// folder cannot be opened, the error_code overload yields an empty range and so no pages.
std::vector<int> AnalyticLocalStorage::PagesOnDisk() {
    std::vector<int> pages;
    std::error_code error;
    const std::string prefix = SAVE_FILE;
    for (const auto& entry :
         std::filesystem::directory_iterator(Platform::Paths::PersistentDataPath(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        int page = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [end, ec] = std::from_chars(first, last, page);
        // The round trip through to_string admits only names PagePath can produce: 7 passes, while
        // 07, 7.tmp and -1 do not, so PagePath(page) leads back to the very file found.
        if (ec == std::errc() && end == last && page >= 0 && name == prefix + std::to_string(page))
            pages.push_back(page);
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

void AnalyticLocalStorage::StoreNumPages(int numPages) {
    m_numPages = numPages;
    Platform::Prefs::SetInt(PREFS_KEY, numPages);
}

void AnalyticLocalStorage::SaveEvents(const JsonList& events) {
    const std::optional<std::string> text =
        ZBCore::Utils::JsonSerializer::JsonEncode(JsonValue(JsonList(events)));
    // Encoding comes before the disk is touched, so a list that cannot be encoded does not push
    // out an old page.
    if (!text) {
        Platform::Log::Error("Analytics",
                             "analytics page not written: the events cannot be encoded");
        return;
    }
    std::vector<int> pages = PagesOnDisk();
    // A page left by a run that stopped before storing the count is never written over.
    int page = m_numPages;
    while (std::binary_search(pages.begin(), pages.end(), page))
        ++page;
    // Makes room for one more: with pages 0 to 99 and a count of 100, page 0 goes, page 100 is
    // written and the count becomes 101. The number leaves the list even when remove fails, so the
    // loop ends.
    while (static_cast<int>(pages.size()) >= MAX_PAGES) {
        std::error_code error;
        std::filesystem::remove(PagePath(pages.front()), error);
        Platform::Log::Warning("Analytics",
                               "analytics pages full ({}): dropped the oldest, page {}", MAX_PAGES,
                               pages.front());
        pages.erase(pages.begin());
    }
    if (!Platform::AtomicFile::Write(PagePath(page), *text)) {
        Platform::Log::Error("Analytics", "analytics page {} could not be written", page);
        return;
    }
    StoreNumPages(page + 1);
}

void AnalyticLocalStorage::GotUserID() {
    if (!m_hasPlayer || !m_hasPlayer()) return;
    int kept = -1;
    const std::vector<int> pages = PagesOnDisk();
    for (const int page : pages) {
        const std::filesystem::path path = PagePath(page);
        // A page that cannot be read (or is over the cap, not one this program wrote) stays on
        // the disk, logged, and the later pages go on.
        const std::optional<std::string> read =
            Platform::AtomicFile::Read(path, Platform::FileCaps::ANALYTICS_PAGE);
        // Leaves kept alone, so the count may fall back to 0 with this file still there;
        // SaveEvents then steps past its number.
        if (!read) continue;
        const std::string& body = *read;
        if (!body.empty()) {
            bool ok = false;
            const JsonValue decoded = ZBCore::Utils::JsonSerializer::JsonDecode(body, ok);
            if (!ok || !decoded.IsList()) {
                Platform::Log::Warning("Analytics",
                                       "analytics page {} is not a list of events: deleted", page);
            } else if (!m_upload || !m_upload(*decoded.AsList())) {
                // Refused: this page and the later ones wait, in order, for the next update.
                kept = pages.back();
                break;
            }
        }
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    // With pages 0, 1 and 2 and a refusal at 1, page 0 is gone, kept is 2 and the count is 3; with
    // no refusal kept stays -1 and numbering restarts at 0.
    StoreNumPages(kept + 1);
}

}  // namespace ZBAnalytics::Analytics
