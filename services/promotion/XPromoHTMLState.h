#pragma once

#include "platform/device/WebView.h"
#include "platform/engine/Ref.h"
#include "services/promotion/XPromoState.h"

#include <memory>
#include <string>

namespace Engine {
class GameObject;
}

namespace ZBXPromo::UI {

class TouchCounterRecorder;

// A promotion stage that is a downloaded playable page, shown full screen in a web view
// with two packaged scripts in every page it loads (an MRAID subset and the page bridge).
// The host drives the page's timers through page functions and hears the page's fixed
// messages: close, skip, information, touches for the heat map, and the call to action.
//
// The page is trusted no further than that: only the cached file inside the device's
// folders is loaded, navigation goes nowhere but that file and, after a click-through, web
// pages, a touch must be two whole on-screen numbers, and no address the page gives is
// opened (the call to action goes to the campaign's click address). A page that errs or has
// not finished loading within LOAD_TIMEOUT_SECONDS of unscaled time ends the display as
// failed.
class XPromoHTMLState final : public XPromoState {
public:
    static constexpr float LOAD_TIMEOUT_SECONDS = 10.0f;
    static constexpr const char* MRAID_RESOURCE = "mraid";
    static constexpr const char* BRIDGE_RESOURCE = "ZembraHTMLInject";
    // What the page reads as window.app.type.
    static const char* HostType();

    XPromoHTMLState(std::string url, std::int32_t skipButtonTimer, std::int32_t closeButtonTimer,
                    std::int32_t duration, bool isPortait, bool hasCTA, std::string clickUrl,
                    std::string campaignID, std::string creativeID);
    ~XPromoHTMLState() override;

    void OnStart() override;
    void OnExit() override;
    void OnSkipped() override;
    void OnFailed(const std::string& why) override;
    void OnUrlOpened(const std::string& url, bool isInfo) override;

    void StopWebView();
    void StartWebView();

    Platform::WebView* creativeView() const { return m_webView.get(); }
    TouchCounterRecorder* touchCounter() const { return m_touchCounter.Get(); }
    bool hasLoaded() const { return m_hasLoaded; }

private:
    void PreloadHTML();
    void OnPageFinished();
    void LoadHtml();
    void CreateBlackBackground();
    void InitHtmlUI();
    void CreateDebugIds();
    void OnMessage(const Platform::WebView::Message& message);
    void OnMraidMessage(const Platform::WebView::Message& message);
    bool AllowNavigation(const std::string& url) const;
    void Eval(const std::string& statement);
    void OnPause(bool paused);
    void OnFrame();
    void OnClosed();
    // Ends the stage's own part; false when it had ended already.
    bool End();

    std::unique_ptr<Platform::WebView> m_webView;
    Engine::Ref<Engine::GameObject> m_webViewGameObject;
    Engine::Ref<TouchCounterRecorder> m_touchCounter;
    Engine::Ref<Engine::GameObject> m_background;
    bool m_hasLoaded = false;
    bool m_showDebugIDs = false;
    std::string m_pageUrl;
    bool m_running = false;
    bool m_uiMade = false;
    bool m_pageFinishedOnce = false;
    bool m_openStoreOnNextStart = false;
    float m_loadWait = 0.0f;
};

}  // namespace ZBXPromo::UI
