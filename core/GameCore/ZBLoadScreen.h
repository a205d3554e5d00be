#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

namespace ZBGameCore {

// The loading screen's own component (on its template): on its first frame it puts the
// localised "LoadingScreen.Loading" text in its text element.
class ZBLoadScreen : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ZBGameCore.ZBLoadScreen";
    static constexpr const char* LOADING_TEXT_KEY = "LoadingScreen.Loading";
    static void RegisterType();

    void OnFirstFrame() override;

protected:
    Engine::Ref<Engine::UI::Text> m_loadingText;
};

}  // namespace ZBGameCore
