#pragma once

#include "platform/engine/Ref.h"
#include "services/promotion/XPromoState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace ZBXPromo::UI {

class CloseCounterController;
class SkipCounterController;
class TouchCounterRecorder;

// What the image and video stages share: a full-screen layer of their own above the game
// (black background, the picture or the clip, call to action, skip and close countdowns,
// duration, sound and information buttons) with a touch heat map. A stage whose content
// cannot be made (a missing or damaged file) ends the display as failed. Starting twice
// builds once; ending twice ends once.
class XPromoMediaState : public XPromoState {
public:
    // The cached file of a stage's address (the web-resource cache by default); tests and
    // tools put in their own.
    using CachedPathResolver = std::function<std::optional<std::string>(const std::string& url)>;
    static void SetCachedPathResolver(CachedPathResolver resolver);
    static std::optional<std::string> CachedPath(const std::string& url);

    static constexpr int UI_LAYER = 5;
    static constexpr int SORTING_ORDER = 500;
    static constexpr const char* SORTING_LAYER = "XPromo";
    static constexpr const char* CTA_TEMPLATE = "Prefabs/XPromo/CTA_prefab";
    static constexpr const char* SKIP_TEMPLATE = "Prefabs/XPromo/SkipButton";
    static constexpr const char* CLOSE_TEMPLATE = "Prefabs/XPromo/CloseButton";
    static constexpr const char* AUDIO_TEMPLATE = "Prefabs/XPromo/AudioButton";
    static constexpr const char* INFO_TEMPLATE = "Prefabs/XPromo/InfoButton";

    using XPromoState::XPromoState;
    ~XPromoMediaState() override;

    void OnStart() override;
    void OnPlay() override {}
    void OnExit() override;
    void OnSkipped() override;
    void OnFailed(const std::string& why) override;
    void OnUrlOpened(const std::string& url, bool isInfo) override;

    Engine::GameObject* root() const { return m_videoStateGB.Get(); }
    TouchCounterRecorder* touchCounterRecorder() const { return m_touchCounterRecorder.Get(); }
    SkipCounterController* skipCounter() const { return m_skipCounterController.Get(); }
    CloseCounterController* closeCounter() const { return m_closeCounterController.Get(); }

protected:
    // The root's name ("Image State GB", "Video State GB").
    virtual const char* RootName() const = 0;
    // Builds the picture or the clip under the root; false, with why, when it cannot.
    virtual bool CreateContent(Engine::GameObject& root, std::string& why) = 0;
    // The stage's own handlers, dropped when it ends.
    virtual void UnregisterEvents() {}

    void CreateUI();
    void CreateDebugIds();
    void DestroyUI();

private:
    void CreateBlackBackground(Engine::GameObject& root);
    void CreateCTA(Engine::GameObject& root);
    void CreateSkipButton(Engine::GameObject& root);
    void CreateCloseButton(Engine::GameObject& root);
    void CreateAudioUI(Engine::GameObject& root);
    void CreateInfoUI(Engine::GameObject& root);
    void OnPause(bool paused);
    void UnsubscribeAll();
    // Ends the stage's own part; false when it had ended already.
    bool End();

    Engine::Ref<Engine::GameObject> m_videoStateGB;
    Engine::Ref<TouchCounterRecorder> m_touchCounterRecorder;
    Engine::Ref<CloseCounterController> m_closeCounterController;
    Engine::Ref<SkipCounterController> m_skipCounterController;
    bool m_running = false;
};

}  // namespace ZBXPromo::UI
