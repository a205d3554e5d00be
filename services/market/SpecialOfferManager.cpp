/*
 * Holds the current special offers with their pictures and decides which one may show at a place.
 * SetSpecialOffers replaces the list and starts the downloads, whose results land later in
 * m_specialOfferTextures under the offer's id. TryShowSpecialOfferAtLocation takes the first offer
 * that IsValid accepts, and IsValid ends by asking TriggersPass. An offer that names a picture
 * cannot show until its download has landed. Callbacks that outlive a call reach the manager
 * through m_self, which the destructor empties.
 */
#include "services/market/SpecialOfferManager.h"

#include "core/SaveData/Buckets/BucketSpecialOffer.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/WebImage.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "server/Requests/Product.h"
#include "server/Requests/ProductSpecialOffer.h"
#include "services/market/MarketInterface.h"
#include "services/market/ProductManager.h"
#include "services/market/SpecialOfferPopup.h"

#include <algorithm>
#include <set>

#ifndef POLICE_OFFER_IMAGE_URI
#define POLICE_OFFER_IMAGE_URI ""
#endif

namespace ZBMarket {

namespace {

constexpr const char* LOG = "market";
using Bucket = ZBCore::SaveData::BucketSpecialOffer;

// An empty address stays empty instead of becoming "/", because LoadImage reads empty as having no
// host.
std::string WithSlash(std::string_view url) {
    std::string out(url);
    if (!out.empty() && out.back() != '/') out += '/';
    return out;
}

// One string shared by the getter and the setter, built from the macro on first use. Handing out a
// reference is what lets the setter replace it.
std::string& ImageBase() {
    static std::string s_base = WithSlash(POLICE_OFFER_IMAGE_URI);
    return s_base;
}

}  // namespace

const std::string& SpecialOfferManager::OfferImageBaseURL() {
    return ImageBase();
}

// Affects only requests made afterwards, so it belongs before the offers arrive.
void SpecialOfferManager::SetOfferImageBaseURL(std::string_view url) {
    ImageBase() = WithSlash(url);
}

// The path is appended to the host as plain text, so whatever could change the host or climb out
// of its folder is refused. "offers/a.png" passes, while "/a.png", "a//b.png" and "../a.png" do
// not.
bool SpecialOfferManager::IsRelativeImagePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == '@' || c == '?' || c == '#') return false;
    }
    if (path.find("//") != std::string_view::npos || path.find("..") != std::string_view::npos)
        return false;
    // "x:..." before the first '/' would read as a scheme.
    const std::string_view first = path.substr(0, path.find('/'));
    // Only the first segment matters: "x:a/b.png" is refused, but "a/x:b.png" passes. Without a
    // '/', the whole path is the first segment.
    return first.find(':') == std::string_view::npos;
}

SpecialOfferManager::SpecialOfferManager(Clock epochClock)
    : m_epochClock(std::move(epochClock)), m_self(std::make_shared<SpecialOfferManager*>(this)) {}

// The shared pointer is emptied first, so a callback that still runs finds a null manager and
// returns.
SpecialOfferManager::~SpecialOfferManager() {
    *m_self = nullptr;
    ZBCore::Utils::WebImage::CancelRequest(IMAGE_TAG);
}

void SpecialOfferManager::Initialise(ProductManager* productManager,
                                     Engine::Ref<MarketInterface> del,
                                     ZBCore::Services::IMarketManager* store) {
    m_productManager = productManager;
    m_delegate = std::move(del);
    m_store = store;
}

std::int64_t SpecialOfferManager::Now() const {
    return m_epochClock ? m_epochClock() : ZBCore::Utils::TimeUtils::GetEpochTimeMills();
}

void SpecialOfferManager::SetSpecialOffers(std::vector<OfferPtr> offers) {
    // Null entries go first, since the rest of the class dereferences offers without checking.
    std::erase(offers, nullptr);
    m_specialOffers = std::move(offers);
    // Pictures of offers that left the list would otherwise stay for the whole run, and loads
    // still under way for them would land afterwards.
    std::set<std::string> current;
    for (const OfferPtr& offer : m_specialOffers)
        current.insert(offer->objectID.value_or(std::string()));
    std::erase_if(m_specialOfferTextures,
                  [&](const auto& entry) { return current.count(entry.first) == 0; });
    // The tag is shared by all offer pictures, so this also stops loads for offers that remain.
    // LoadImages must follow to request those again.
    ZBCore::Utils::WebImage::CancelRequest(IMAGE_TAG);
    LoadImages();
}

void SpecialOfferManager::LoadImages() {
    for (const OfferPtr& offer : m_specialOffers) {
        if (offer->imageURL && !offer->imageURL->empty()) LoadImage(offer);
    }
}

void SpecialOfferManager::LoadImage(const OfferPtr& offer) {
    const std::string& path = *offer->imageURL;
    const std::string id = offer->objectID.value_or(std::string());
    if (!IsRelativeImagePath(path)) {
        Platform::Log::Warning(LOG, "offer {}: picture path refused (not a path under the host)",
                               id);
        return;
    }
    if (OfferImageBaseURL().empty()) {
        Platform::Log::Warning(LOG, "offer {}: no offer picture host; picture not fetched", id);
        return;
    }
    // The callback may run after this manager is gone, so it captures a weak pointer and a copy of
    // the id, never `this`.
    std::weak_ptr<SpecialOfferManager*> self = m_self;
    ZBCore::Utils::WebImage::Request(
        OfferImageBaseURL() + path,
        [self, id](const ZBCore::Utils::WebImage::ServerImage& image) {
            auto owner = self.lock();
            SpecialOfferManager* manager = owner ? *owner : nullptr;
            if (!manager || !image.texture) return;
            // The list may have been replaced while the picture was loading. Storing it unchecked
            // would keep a picture for an offer that is no longer listed.
            const bool listed = std::any_of(
                manager->m_specialOffers.begin(), manager->m_specialOffers.end(),
                [&](const OfferPtr& offer) { return offer->objectID.value_or("") == id; });
            if (listed) manager->m_specialOfferTextures[id] = image.texture;
        },
        [id](const std::string& error) {
            Platform::Log::Info(LOG, "offer {}: picture not loaded ({})", id, error);
        },
        {}, IMAGE_TAG);
}

Engine::UI::SpritePtr SpecialOfferManager::GetTexture(const std::string& offerID) const {
    auto found = m_specialOfferTextures.find(offerID);
    return found == m_specialOfferTextures.end() ? nullptr : found->second;
}

// Without a pixel buffer the size is reckoned at 4 bytes a pixel: 256 by 128 gives 131072. The
// cast comes first so the product is computed in size_t.
std::size_t SpecialOfferManager::PictureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, sprite] : m_specialOfferTextures) {
        if (sprite && sprite->pixels)
            bytes += sprite->pixels->size();
        else if (sprite)
            bytes += static_cast<std::size_t>(sprite->width) * sprite->height * 4;
    }
    return bytes;
}

// Returns true only once a pop-up was created and filled. The cheap refusals, an open pop-up or a
// missing prefab, come before the search through the offers.
bool SpecialOfferManager::TryShowSpecialOfferAtLocation(const std::string& location,
                                                        bool allowOverOtherPopups) {
    // The store's screens may always show (MarketManager::ShowIAPS).
    if (ZBCore::UI::PopUpBase::IsTherePopupActive() && !allowOverOtherPopups) return false;
    MarketInterface* del = m_delegate.Get();
    if (!del || del->GetSpecialOfferPrefab().empty()) return false;
    OfferPtr offer = FindValidSpecialOfferAtLocation(location);
    if (!offer) return false;
    std::weak_ptr<SpecialOfferManager*> self = m_self;
    // The close callback holds the weak pointer because the pop-up can outlive this manager.
    auto* popup =
        ZBCore::UI::PopUpBase::ShowPopup<SpecialOfferPopup>(del->GetSpecialOfferPrefab(), [self] {
            if (auto owner = self.lock(); owner && *owner) (*owner)->PopupClosed();
        });
    if (!popup) return false;
    const bool hasPicture = offer->imageURL && !offer->imageURL->empty();
    popup->Initialise(offer, hasPicture ? GetTexture(offer->objectID.value_or("")) : nullptr,
                      Now());
    Platform::Log::Info(LOG, "special offer {} shown at {}", offer->objectID.value_or(""),
                        location);
    return true;
}

// List order is priority: the first valid offer wins. With no network nothing is offered.
SpecialOfferManager::OfferPtr SpecialOfferManager::FindValidSpecialOfferAtLocation(
    const std::string& location) const {
    if (Platform::Device::InternetReachability() == Platform::NetworkReachability::NotReachable)
        return nullptr;
    for (const OfferPtr& offer : m_specialOffers) {
        if (IsValid(*offer, location)) return offer;
    }
    return nullptr;
}

// Checks run in turn and the first failure refuses the offer: products, location, picture, repeat
// count, cooldowns, triggers.
bool SpecialOfferManager::IsValid(const ZBServer::Requests::ProductSpecialOffer& offer,
                                  const std::string& location) const {
    auto lookUp = [this](const std::optional<std::string>& code) -> ProductManager::ProductPtr {
        if (!m_productManager || !code || code->empty()) return nullptr;
        return m_productManager->GetProductWithCode(*code);
    };
    // An offer of a product the catalogue does not hold could never be bought.
    const auto product = lookUp(offer.productCode);
    if (!product) return false;
    const auto oldProduct = lookUp(offer.oldProductCode);
    // An owned old product refuses the offer unless it is consumable. If there is none, or it is
    // not owned, the offered product itself is checked the same way.
    if (oldProduct && m_store && m_store->HasPurchasedProduct(oldProduct)) {
        if (!oldProduct->consumable) return false;
    } else if (m_store && m_store->HasPurchasedProduct(product) && !product->consumable) {
        return false;
    }

    // A missing or empty location list allows every location.
    if (offer.locations && !offer.locations->empty() &&
        std::find(offer.locations->begin(), offer.locations->end(), location) ==
            offer.locations->end())
        return false;

    const std::string id = offer.objectID.value_or(std::string());
    // An offer whose path was refused or whose download failed has no texture, so it is held back
    // here. One that names no picture passes.
    if (offer.imageURL && !offer.imageURL->empty() && !GetTexture(id)) return false;

    auto* core = ZBCore::Ziroduzi::Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    const std::int32_t shown = core ? core->GetInt(Bucket::REPEAT_SHOWN_COUNT, 0, id) : 0;
    // -1 means no limit. With repeatCount 2, a saved count of 2 still passes and 3 refuses.
    if (offer.repeatCount != -1 && offer.repeatCount < shown) return false;
    // Cooldowns measure from the last showing, so an offer never shown skips them.
    if (shown > 0) {
        const std::int64_t lastShown =
            core ? core->GetLong(Bucket::REPEAT_COOLDOWN_LAST_SHOWN_TIME, 0, id) : 0;
        const std::int64_t boots = stats ? stats->GetNumberOfBoots() : 0;
        const std::int64_t sessions = stats ? stats->GetNumberOfSessions() : 0;
        const std::int64_t bootsThen =
            core ? core->GetInt(Bucket::REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, 0, id) : 0;
        const std::int64_t sessionsThen =
            core ? core->GetInt(Bucket::REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, 0, id) : 0;
        if (Now() - lastShown < offer.cooldownTimer) return false;
        // The wait is met on equality: with cooldownBoots 3 and a last showing at boot 10, boot 12
        // gives 2 and refuses, boot 13 passes.
        if (boots - bootsThen < offer.cooldownBoots) return false;
        if (sessions - sessionsThen < offer.cooldownSessions) return false;
    }
    return TriggersPass(offer);
}

// Every trigger must pass, and an offer with no triggers never shows. Without use statistics, the
// triggers that read them fail.
bool SpecialOfferManager::TriggersPass(const ZBServer::Requests::ProductSpecialOffer& offer) const {
    if (!offer.triggers || offer.triggers->empty()) return false;
    auto* core = ZBCore::Ziroduzi::Core();
    auto* stats = core ? core->GetUseStats() : nullptr;
    bool earlierPassed = false;
    for (const auto& trigger : *offer.triggers) {
        if (!trigger) return false;
        const std::string type = trigger->conditionType.value_or(std::string());
        const std::int64_t value = trigger->value;
        bool pass = false;
        if (type == TRIGGER_TYPE_BOOT_COUNT) {
            pass = stats && std::int64_t{stats->GetNumberOfBoots()} >= value;
        } else if (type == TRIGGER_TYPE_SESSION_COUNT) {
            pass = stats && std::int64_t{stats->GetNumberOfSessions()} >= value;
        } else if (type == TRIGGER_TYPE_TIME_SINCE_INSTALL) {
            pass = stats && stats->GetTimeSinceInstallTime() >= value;
        } else if (type == TRIGGER_TYPE_TIME_SINCE_LAST_OFFER) {
            const std::int64_t last = core ? core->GetLong(Bucket::LAST_OFFER_TIME, 0) : 0;
            // With no saved time, last is 0 and the difference is the whole epoch time in
            // milliseconds, so any ordinary wait counts as over.
            pass = Now() - last >= value;
        } else if (type == TRIGGER_TYPE_TIME_SINCE_SESSION_START) {
            pass = stats && stats->GetTimeSinceSessionStartTime() >= value;
        } else if (type == TRIGGER_INTERSTITIALS_WATCHED) {
            pass = stats && std::int64_t{stats->GetInterstitialsWatched()} >= value;
        } else {
            // An unknown type cannot qualify an offer by itself; it passes only behind a trigger
            // that passed. With 5 boots, boot_count 3 followed by an unknown type passes, while
            // the reverse order fails at the first entry.
            pass = earlierPassed;
        }
        if (!pass) return false;
        earlierPassed = true;
    }
    return true;
}

}  // namespace ZBMarket
