#pragma once

#include "platform/ads/AdMediationSdk.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Ads {

// What the scripted SDK answers, per format. A script is JSON; every key is optional:
//
//   {
//     "seed": 7,                       // draws of fill rates and latency ranges
//     "initLatency": 0.5,              // seconds, or [min, max] drawn from the seed
//     "interstitial": {
//       "fills": ["fill", {"fail": {"code": 3, "text": "No fill"}}, "none",
//                 {"fill": {"send": "none"}}],
//                                      // one per request, in order; "none": no answer ever
//       "fillRate": 0.8,               // after the queue: a seeded fill or a fail
//       "fail": {"code": 3, "text": "No fill"},   // the fail the rate draws
//       "latency": [0.5, 1.5],         // request to answer, seconds (default 1)
//       "impression": {                // every field of ImpressionData, by its name
//         "networkName": "AppLovin", "revenue": 0.012,     // revenue: a number or null
//         "json": "{\"revenue\":0.012}",                  // may be empty
//         "send": "after"              // with loaded: "before", "after", "twice" or "none"
//       },
//       "show": [{"at": 0.5, "event": "click"}, {"at": 3, "event": "dismiss"}]
//     },
//     "rewarded": {... "show": [{"at": 3, "event": "reward", "label": "coins", "amount": 2},
//                               {"at": 3, "event": "close"},
//                               {"at": 1, "event": "failToPlay", "code": 520, "text": "offline"}]},
//     "banner": {... "show": [{"at": 2, "event": "click"}, {"at": 4, "event": "expand"},
//                             {"at": 6, "event": "collapse"}]}   // banner times from its load
//   }
//
// Show events: "click", "dismiss", "expire" (interstitial), "reward", "close", "failToPlay"
// (rewarded), "click", "expand", "collapse" (banner). A format left out keeps the default: every
// ad fills after 1 s, and closes 3 s after showing (a rewarded ad pays its reward first).
struct AdScript {
    struct Latency {
        double min = 1.0;
        double max = 1.0;
    };
    struct Fill {
        enum class Kind { Fill, Fail, NoAnswer };
        Kind kind = Kind::Fill;
        std::int32_t code = 3;
        std::string text = "No fill";
        // A fill may send its impression data otherwise than the format does.
        std::optional<int> send;
    };
    enum class ImpressionSend { Before, After, Twice, None };
    struct ShowStep {
        enum class Kind { Click, Dismiss, Expire, Reward, Close, FailToPlay, Expand, Collapse };
        double at = 0.0;
        Kind kind = Kind::Close;
        std::string label;
        float amount = 0.0f;
        std::int32_t code = 0;
        std::string text;
    };
    struct Format {
        std::vector<Fill> fills;
        double fillRate = 1.0;
        Fill rateFail{Fill::Kind::Fail, 3, "No fill", std::nullopt};
        Latency latency;
        ImpressionData impression;
        ImpressionSend send = ImpressionSend::After;
        std::vector<ShowStep> show;
    };

    std::uint64_t seed = 0;
    Latency initLatency{0.0, 0.0};
    Format interstitial;
    Format rewarded;
    Format banner;

    static AdScript Default();
    // Null with `error` set (naming the place) when the text is no valid script.
    static std::optional<AdScript> Parse(std::string_view text, std::string* error);
    static std::optional<AdScript> Load(const std::filesystem::path& path, std::string* error);
};

// An ad-mediation SDK that answers from a script on the engine's unscaled clock: the stand-in
// on the desktop and in tests. Every call is logged with its time, and every event when it is
// delivered, so a seed and a script give the same two logs each run. Headless it answers by
// script alone; a window may hand the showing ad to a presenter (the overlay), which then
// decides when it is clicked and closed.
class ScriptedAdMediationSdk : public AdMediationSdk {
public:
    using Clock = std::function<double()>;

    enum class Format { Interstitial, Rewarded, Banner };

    // Draws the full-screen ad or the banner; null: answer by script.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void ShowFullScreen(ScriptedAdMediationSdk& sdk, Format format,
                                    const std::string& adUnit, const std::string& network) = 0;
        virtual void ShowBanner(const std::string& adUnit, AdPosition position, MaxAdSize size,
                                const std::string& network) = 0;
        virtual void HideBanner(const std::string& adUnit) = 0;
    };

    // `clock`: seconds; the engine's unscaled time when none is given.
    explicit ScriptedAdMediationSdk(AdScript script = AdScript::Default(), Clock clock = {});

    void InitializeSdk(const SdkConfiguration& configuration) override;
    void EnableLocationSupport(bool enabled) override;
    void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void RequestInterstitialAd(const std::string& adUnit, const std::string& keywords,
                               const std::string& userDataKeywords) override;
    void RequestRewardedVideo(const std::string& adUnit,
                              const std::vector<std::string>& mediationSettings,
                              const std::string& keywords, const std::string& userDataKeywords,
                              double latitude, double longitude,
                              const std::string& customerId) override;
    void RequestBanner(const std::string& adUnit, AdPosition position, MaxAdSize maxSize,
                       const std::string& keywords, const std::string& userDataKeywords) override;
    void DestroyBanner(const std::string& adUnit) override;
    void ShowInterstitialAd(const std::string& adUnit) override;
    void ShowRewardedVideo(const std::string& adUnit, const std::string& customData) override;
    void GrantConsent() override;
    void RevokeConsent() override;
    void Poll() override;

    void SetPresenter(Presenter* presenter) { m_presenter = presenter; }

    // The presenter's answers for the full-screen ad on screen.
    void PresenterClicked();
    // Closes the ad on screen; a rewarded ad closed before its countdown ended is skipped.
    void PresenterClosed(bool watchedToTheEnd);

    // "t=1.000 RequestInterstitialAd unit" lines, in call order.
    const std::vector<std::string>& CallLog() const { return m_callLog; }
    // "t=2.000 InterstitialLoaded unit" lines, in delivery order.
    const std::vector<std::string>& EventLog() const { return m_eventLog; }

    const std::optional<SdkConfiguration>& Configuration() const { return m_configuration; }
    bool LocationSupport() const { return m_locationSupport; }
    std::optional<bool> Consent() const { return m_consent; }
    bool Initialised() const { return m_initialised; }
    // The ad on screen, if any.
    bool Showing() const { return m_showing.has_value(); }
    // The seconds a rewarded ad shows before its close button (the script's reward time).
    double ShowLength(Format format) const;

private:
    struct Pending {
        double at = 0.0;
        std::uint64_t order = 0;
        Format format = Format::Interstitial;
        std::string adUnit;
        std::string description;
        std::function<void()> fire;
    };
    struct OnScreen {
        Format format;
        std::string adUnit;
    };

    double Now() const;
    const AdScript::Format& ScriptOf(Format format) const;
    AdScript::Fill NextFill(Format format);
    double Draw(const AdScript::Latency& latency);
    void LogCall(const std::string& text);
    void Schedule(double at, Format format, const std::string& adUnit, std::string description,
                  std::function<void()> fire);
    void Request(Format format, const std::string& adUnit);
    void Show(Format format, const std::string& adUnit);
    void ScheduleShowSteps(Format format, const std::string& adUnit, double from);
    ImpressionData ImpressionFor(Format format, const std::string& adUnit) const;

    AdScript m_script;
    Clock m_clock;
    std::mt19937_64 m_random;
    std::size_t m_fillIndex[3] = {0, 0, 0};
    std::vector<Pending> m_pending;
    std::uint64_t m_order = 0;
    std::vector<std::string> m_callLog;
    std::vector<std::string> m_eventLog;
    std::optional<SdkConfiguration> m_configuration;
    bool m_initialised = false;
    bool m_locationSupport = true;
    std::optional<bool> m_consent;
    // Ad units holding a loaded, unshown ad, per format.
    std::vector<std::string> m_loaded[2];
    std::optional<OnScreen> m_showing;
    Presenter* m_presenter = nullptr;
    std::pair<AdPosition, MaxAdSize> m_bannerAt{AdPosition::BottomCenter, {}};
};

// Delivers the current SDK's events at the start of every frame.
class AdMediationSdkPoll {
public:
    // Registers once; again is harmless.
    static void Install();
};

}  // namespace Platform::Ads
