#pragma once

#include "core/json/JsonList.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace ZBAnalytics::Analytics {

// The backend provider's events kept on disk while they cannot be sent: each flush without a
// player id writes one page file ("cached_analytics_<n>" in the data folder, a JSON array),
// and every settings update uploads the pages in order once the backend has a player. A page is
// deleted only when the request queue took its upload, so a refusal keeps it for the next try.
// Pages are written whole (atomic), a new page never overwrites one already there, and at most
// MAX_PAGES are kept: the oldest goes first.
class AnalyticLocalStorage {
public:
    static constexpr const char* PREFS_KEY = "num_analytics_pages";
    static constexpr const char* SAVE_FILE = "cached_analytics_";
    static constexpr int MAX_PAGES = 100;

    // Uploads a page's events; true when the queue took the request.
    using Upload = std::function<bool(const JsonList& events)>;
    // Whether the backend has a player id (the queue refuses uploads without one).
    using HasPlayer = std::function<bool()>;

    AnalyticLocalStorage(Upload upload, HasPlayer hasPlayer);
    ~AnalyticLocalStorage();
    AnalyticLocalStorage(const AnalyticLocalStorage&) = delete;
    AnalyticLocalStorage& operator=(const AnalyticLocalStorage&) = delete;

    // Reads the page count and listens to settings updates until destroyed.
    void Init();
    void SaveEvents(const JsonList& events);
    // A settings update: uploads and deletes every page, when there is a player.
    void GotUserID();

    int NumPages() const { return m_numPages; }
    static std::filesystem::path PagePath(int page);

private:
    // The page numbers on disk, lowest first.
    static std::vector<int> PagesOnDisk();
    void StoreNumPages(int numPages);

    Upload m_upload;
    HasPlayer m_hasPlayer;
    int m_numPages = 0;
    bool m_subscribed = false;
    // A raise already under way still calls a subscriber removed meanwhile: it checks this.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace ZBAnalytics::Analytics
