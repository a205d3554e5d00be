#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "services/ads/AdSystemBase.h"
#include "services/ads/AdsCheckCanShow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
struct TemplateRef;
}

namespace ZBAds {

class ClearInterstitialPopUp;

// The interstitial format. A request is paced, then offered to a promotion that outbids the
// mediated ad, to the provider, then to a promotion filling in for a provider with nothing. Half
// a second in, a clear pop-up lets the player give up waiting. The caller's action runs once per
// request that reaches an end, shown or not; a second request replaces a pending action unrun.
// Each request logs its location and how it ended.
class AdSystemInterstitials final : public AdSystemBase {
public:
    static constexpr const char* SYSTEM_NAME = "Interstitials";
    static constexpr const char* AD_UNIT_TYPE_INTERSTITIAL = "interstitial";
    static constexpr float INTERSTITIAL_CLEAR_POP_UP_WAIT_TIME = 0.5f;

    // Supplies the clear pop-up template; an empty one shows none.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual const Engine::TemplateRef& GetInterstitialClearPrefab() const = 0;
    };

    AdSystemInterstitials() : AdSystemBase(SYSTEM_NAME) {}
    ~AdSystemInterstitials() override;

    // Asked each time: the delegate is a scene object that may go with its scene (then null).
    using DelegateSource = std::function<IDelegate*()>;

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo,
                    DelegateSource del);

    bool CanShowIntersitial(const std::string& location);
    void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish);

    AdsCheckCanShow* Pacing() const { return m_adsCheckCanShow.get(); }
    bool HasPendingRequest() const { return m_requestPending; }
    ClearInterstitialPopUp* ClearPopUp() const;

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealInterstial(); }
    std::shared_ptr<ZBAnalytics::Analytics::AdSchema> GetNewAdSchema(bool isXPromo) override;
    void SetAdUniqueIDToSchema(bool isXPromo, ZBAnalytics::Analytics::AdSchema& schema) override;

private:
    void Subscribe();
    void Unsubscribe();

    bool TryXPromoBidRace(bool providerReady);
    bool TryProvider();
    bool TryXPromoNoFill();

    Engine::Routine ShowClearPopUpRoutine();
    void ClearInterstitialClearPopUp();
    // Ends the pending request with that ending (logged); runs its action, if any, once.
    void CallInterstitialCallback(const char* ending);

    void OnLoadFailed(const std::string& error);
    void OnShowFailed(bool isXPromo, const std::string& error);
    void OnClicked(bool isXPromo);
    void OnStarted(bool isXPromo);
    void OnClosing(bool isXPromo);

    DelegateSource m_delegate;
    std::function<void()> m_adCallback;
    std::unique_ptr<AdsCheckCanShow> m_adsCheckCanShow;
    Engine::RoutineHandle m_clearPopUpRoutine;
    Engine::Ref<ClearInterstitialPopUp> m_clearInterstitialPopUp;

    std::uint64_t m_requestSerial = 0;
    bool m_requestPending = false;
    std::string m_requestLocation;
    bool m_requestStartedShow = false;  // raised AdStartedShow
    bool m_requestAdStarted = false;    // its ad reported that it is on screen
    // The pop-up's closed action outlives nothing: it checks this first.
    std::shared_ptr<AdSystemInterstitials*> m_self = std::make_shared<AdSystemInterstitials*>(this);
};

}  // namespace ZBAds
