#pragma once

#include "platform/device/WebView.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
}

namespace ZBXPromo::UI {

class DurationTimer;

// One stage of a promotion creative (a page, an image or a video) as the stage machine runs
// it. What every stage shares lives here: its timers in whole seconds, the duration
// counter, the click-through web view with its one store link, the privacy link, and the
// pause handler that closes the click-through view when the player comes back. A built
// stage does nothing (and makes no scene objects) until OnStart.
class XPromoState {
public:
    // The stage machine, told how the stage ended; each takes the stage's touch heat map.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void OnStageSkipped(const std::string& appData) = 0;
        virtual void OnStageExit(const std::string& appData) = 0;
        virtual void OnUrlOpened(const std::string& appData) = 0;
        // The stage cannot be shown (its file is missing or damaged, its page never loads).
        virtual void OnStageFailed(const std::string& appData) { OnStageExit(appData); }
    };

    // The store page a click-through opens once; a build setting.
    static std::string StoreLink();

    // Timers in milliseconds: whole seconds by truncating division, so -1 (missing) and
    // anything below 1000 mean "none".
    XPromoState(std::string url, std::int32_t skipButtonTimer, std::int32_t closeButtonTimer,
                std::int32_t duration, bool isPortait, bool hasCTA, std::string clickUrl,
                std::string campaignID, std::string creativeID);
    virtual ~XPromoState();
    XPromoState(const XPromoState&) = delete;
    XPromoState& operator=(const XPromoState&) = delete;

    // Sets the delegate and starts the stage.
    void Initialise(IDelegate* del);
    void SetDelegate(IDelegate* del) { m_delegate = del; }
    bool IsReady() const { return m_isReady; }

    virtual void OnStart();
    virtual void OnPlay() {}
    // Closed: the display ends.
    virtual void OnExit();
    // Skipped or timed out: the next stage runs.
    virtual void OnSkipped();
    // Cannot be shown: logs why and ends the whole display as failed.
    virtual void OnFailed(const std::string& why);
    // The call to action (`isInfo` false, a click-through) or the privacy link.
    virtual void OnUrlOpened(const std::string& url, bool isInfo);

    void CreateDurationCounter();
    void GoToPrivateURL();
    void CreateUniWebView();
    void DestroyWebView();

    int closeButtonTimer() const { return m_closeButtonTimer; }
    int skipButtonTimer() const { return m_skipButtonTimer; }
    int duration() const { return m_duration; }
    bool hasCTA() const { return m_hasCTA; }
    bool isPortrait() const { return m_isPortrait; }
    const std::string& url() const { return m_url; }
    const std::string& clickUrl() const { return m_click_url; }
    const std::string& campaignID() const { return m_campaignID; }
    const std::string& creativeID() const { return m_creativeID; }
    bool urlOpened() const { return m_onURLOpened; }
    Platform::WebView* webView() const { return m_webView.get(); }
    DurationTimer* durationTimer() const { return m_durationTimer.Get(); }
    IDelegate* delegate() const { return m_delegate; }

protected:
    // The heat map handed on when the stage ends or is clicked.
    std::string m_appAdData;
    bool m_isReady = true;

private:
    void OnApplicationPause(bool paused);
    // What OnExit and OnSkipped share after telling the delegate.
    void TearDown();

    bool m_isPortrait;
    bool m_hasCTA;
    int m_closeButtonTimer;
    int m_duration;
    int m_skipButtonTimer;
    std::string m_click_url;
    std::string m_url;
    std::string m_campaignID;
    std::string m_creativeID;
    Engine::Ref<DurationTimer> m_durationTimer;
    bool m_onURLOpened = false;
    bool m_storeLinkOpened = false;
    std::unique_ptr<Platform::WebView> m_webView;
    Engine::Ref<Engine::GameObject> m_webViewGameObject;
    Engine::Ref<Engine::GameObject> m_durationCounter;
    IDelegate* m_delegate = nullptr;
    bool m_pauseSubscribed = false;
};

}  // namespace ZBXPromo::UI
