#pragma once

#include "core/UI/Screen.h"
#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/Canvas.h"

#include <string_view>
#include <vector>

namespace ZBCore::UI {

// The stack of full screens under the root canvas: the top one is active,
// those below it are kept, inactive, and screens taken off the stack are
// destroyed (at the end of the frame) once the new top is shown.
//
// Every operation that adds a screen first copies its template under the
// root canvas (keeping the template's local placement). A path that holds
// no screen template, or no root canvas, fails with an error before
// anything changes. Pop and Replace on an empty stack do nothing (logged);
// ReplaceAll and ReplaceAtStackLevel on one just show the new screen.
//
// A scene singleton (MonoSingleton); its Init does nothing.
class ScreenManager final : public Utils::MonoSingleton<ScreenManager> {
public:
    static constexpr const char* TYPE_NAME = "ZBCore.UI.ScreenManager";

    // Keeps the canvas and its scaler.
    void SetRootCanvas(Engine::UI::Canvas* canvas);
    Engine::UI::Canvas* GetCanvas() const { return m_canvas.Get(); }
    // The scaler's reference resolution; (0, 0) without a scaler.
    Engine::Vector2 GetCanvasRefResolution() const;
    // The root canvas's size in its own units; (0, 0) without a canvas.
    Engine::Vector2 GetCanvasResolution() const;

    const std::vector<Engine::Ref<Screen>>& GetScreenStack() const { return m_screenStack; }
    int GetScreenStackCount() const { return static_cast<int>(m_screenStack.size()); }
    // The top screen, null when the stack is empty.
    Screen* GetCurrentScreen() const;
    // The Screen of the packaged template at the path (not copied), or null (logged).
    Screen* GetScreenModel(std::string_view path);

    Screen* PushScreen(std::string_view path, bool pushBehind = false);
    Screen* PushScreen(Screen& screenTemplate, bool pushBehind = false);
    Screen* ReplaceScreen(std::string_view path, bool pushBehind = false);
    Screen* ReplaceScreen(Screen& screenTemplate, bool pushBehind = false);
    Screen* ReplaceAllScreens(std::string_view path);
    Screen* ReplaceAllScreens(Screen& screenTemplate);
    void ReplaceScreenAtStackLevel(std::string_view path, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(Screen& screenTemplate, int stackLevel);
    // The new top screen, null when the stack became (or was) empty.
    Screen* PopScreen();

protected:
    void Init() override {}

private:
    Screen* Instantiate(Screen& screenTemplate);
    void Swap(Screen* previous, Screen* next);
    Screen* PopTop();

    Engine::Ref<Engine::UI::Canvas> m_canvas;
    Engine::Ref<Engine::UI::CanvasScaler> m_canvasScaler;
    std::vector<Engine::Ref<Screen>> m_screenStack;  // top last
    std::vector<Engine::Ref<Screen>> m_screensToDestory;
};

}  // namespace ZBCore::UI
