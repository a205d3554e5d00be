#pragma once

#include "core/Services/IMarketManager.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {
class ProductSpecialOffer;
}

namespace ZBMarket {

class MarketInterface;
class ProductManager;

// The places of the game where an offer may be asked for.
struct SpecialOfferLocations {
    static constexpr const char* LOCATION_HOME = "home";
    static constexpr const char* LOCATION_LEVEL_COMPLETE = "level_complete";
    static constexpr const char* LOCATION_GAME_OVER = "game_over";
};

// The special offers of the last catalogue answer: their pictures, which of them may show at a
// place of the game now, and the pop-up that shows one. Whether an offer may show follows its
// rules against the player's use statistics and the counts its pop-up saved in
// "BUCKET_SPECIAL_OFFER".
//
// Pictures come from the offer picture host (OfferImageBaseURL) followed by the offer's
// relative path; a path that could point anywhere else is refused and the offer stays
// unshowable. Only the current offers' pictures are held. Main thread only.
class SpecialOfferManager {
public:
    using OfferPtr = std::shared_ptr<ZBServer::Requests::ProductSpecialOffer>;
    using Clock = std::function<std::int64_t()>;

    static constexpr const char* TRIGGER_TYPE_BOOT_COUNT = "boot_count";
    static constexpr const char* TRIGGER_TYPE_SESSION_COUNT = "session_count";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_INSTALL = "time_since_install";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_LAST_OFFER = "time_since_last_offer";
    static constexpr const char* TRIGGER_TYPE_TIME_SINCE_SESSION_START = "time_since_session_start";
    static constexpr const char* TRIGGER_INTERSTITIALS_WATCHED = "interstitials_watched";
    // The image downloader's cancel key of every offer picture.
    static constexpr const char* IMAGE_TAG = "SpecialOfferManager";

    // `epochClock` gives epoch ms; empty: the device's clock.
    explicit SpecialOfferManager(Clock epochClock = {});
    ~SpecialOfferManager();
    SpecialOfferManager(const SpecialOfferManager&) = delete;
    SpecialOfferManager& operator=(const SpecialOfferManager&) = delete;

    // `store` answers ownership and gives the catalogue's purchases (the market manager).
    void Initialise(ProductManager* productManager, Engine::Ref<MarketInterface> del,
                    ZBCore::Services::IMarketManager* store);

    // Replaces the offers, drops the pictures of offers no longer listed, loads the others.
    void SetSpecialOffers(std::vector<OfferPtr> offers);
    void LoadImages();
    bool TryShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups);
    OfferPtr FindValidSpecialOfferAtLocation(const std::string& location) const;
    void PopupClosed() {}

    const std::vector<OfferPtr>& GetSpecialOffers() const { return m_specialOffers; }
    // The offer's downloaded picture; null when there is none.
    Engine::UI::SpritePtr GetTexture(const std::string& offerID) const;
    // Pixel bytes of every picture held.
    std::size_t PictureBytes() const;
    std::int64_t Now() const;

    // A path under the picture host: not empty, no scheme, no "//", "@", "..", backslash, '?',
    // '#', leading '/' or control character.
    static bool IsRelativeImagePath(std::string_view path);
    // The picture host's base address, ending in "/" (POLICE_OFFER_IMAGE_URI unless set; the
    // application points it at the backend it runs against). Empty: no pictures are fetched.
    static const std::string& OfferImageBaseURL();
    static void SetOfferImageBaseURL(std::string_view url);

private:
    void LoadImage(const OfferPtr& offer);
    bool IsValid(const ZBServer::Requests::ProductSpecialOffer& offer,
                 const std::string& location) const;
    bool TriggersPass(const ZBServer::Requests::ProductSpecialOffer& offer) const;

    std::vector<OfferPtr> m_specialOffers;
    std::map<std::string, Engine::UI::SpritePtr> m_specialOfferTextures;
    ProductManager* m_productManager = nullptr;
    Engine::Ref<MarketInterface> m_delegate;
    ZBCore::Services::IMarketManager* m_store = nullptr;
    Clock m_epochClock;
    // Cleared when this goes, so a picture landing later finds no manager.
    std::shared_ptr<SpecialOfferManager*> m_self;
};

}  // namespace ZBMarket
