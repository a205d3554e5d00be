/*
 * Keeps the stack of full screens, whose last entry is the one shown. Pushing and replacing copy
 * the template first, so a failed copy leaves the stack as it was; only then is the stack changed
 * and Swap called to hide the old screen, show the new one and destroy the queued ones. Screens
 * taken off the stack wait in m_screensToDestory for that last step. The path overloads look up a
 * model and pass it on as the template.
 */
#include "core/UI/ScreenManager.h"

#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>

namespace ZBCore::UI {

namespace {

void Note(std::string_view text) {
    Debugger::Warning(fmt::format("ScreenManager: {}", text), SharedSystems::SCREEN_MANAGER);
}

}  // namespace

void Screen::OnBackPressed() {
    if (ScreenManager* manager = ScreenManager::Instance()) manager->PopScreen();
}

void Screen::OnBlackClicked() {
    if (ScreenManager* manager = ScreenManager::Instance()) manager->PopScreen();
}

void ScreenManager::SetRootCanvas(Engine::UI::Canvas* canvas) {
    m_canvas = canvas;
    // Reset along with the canvas, and null too for a canvas without a scaler;
    // GetCanvasRefResolution then gives a default vector.
    m_canvasScaler = canvas ? canvas->GetComponent<Engine::UI::CanvasScaler>() : nullptr;
}

Engine::Vector2 ScreenManager::GetCanvasRefResolution() const {
    const Engine::UI::CanvasScaler* scaler = m_canvasScaler.Get();
    return scaler ? scaler->referenceResolution() : Engine::Vector2();
}

Engine::Vector2 ScreenManager::GetCanvasResolution() const {
    const Engine::UI::Canvas* canvas = m_canvas.Get();
    const auto* rt = canvas ? canvas->rectTransform() : nullptr;
    return rt ? rt->rect().size() : Engine::Vector2();
}

Screen* ScreenManager::GetCurrentScreen() const {
    // Null means an empty stack or a top screen destroyed elsewhere, whose entry stays until it is
    // popped.
    return m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
}

Screen* ScreenManager::GetScreenModel(std::string_view path) {
    Screen* model = Engine::Templates::Model<Screen>(path);
    if (!model) Note(fmt::format("no screen template at '{}'", path));
    return model;
}

Screen* ScreenManager::Instantiate(Screen& screenTemplate) {
    Engine::UI::Canvas* canvas = m_canvas.Get();
    if (!canvas) {
        Note(fmt::format("no root canvas for '{}'; nothing changed", screenTemplate.name()));
        return nullptr;
    }
    Screen* screen = Engine::GameObject::Instantiate(screenTemplate, &canvas->gameObject(), false);
    if (!screen)
        Note(fmt::format("'{}' could not be copied; nothing changed", screenTemplate.name()));
    return screen;
}

Screen* ScreenManager::PopTop() {
    if (m_screenStack.empty()) return nullptr;
    // Null when the screen was already destroyed; its entry is still removed, and Swap accepts the
    // null.
    Screen* top = m_screenStack.back().Get();
    m_screenStack.pop_back();
    return top;
}

void ScreenManager::Swap(Screen* previous, Screen* next) {
    // The old screen goes off first, so on a pop its OnDisable runs before the OnEnable of the
    // screen it uncovers.
    if (previous) previous->gameObject().SetActive(false);
    if (next) next->gameObject().SetActive(true);
    // The queue may hold the previous screen, so destruction waits until it has been switched off
    // above; entries already gone are skipped.
    for (const auto& queued : m_screensToDestory) {
        if (Screen* s = queued.Get()) Engine::GameObject::Destroy(&s->gameObject());
    }
    m_screensToDestory.clear();
}

Screen* ScreenManager::PushScreen(std::string_view path, bool pushBehind) {
    Screen* model = GetScreenModel(path);
    return model ? PushScreen(*model, pushBehind) : nullptr;
}

Screen* ScreenManager::PushScreen(Screen& screenTemplate, bool pushBehind) {
    Screen* screen = Instantiate(screenTemplate);
    if (!screen) return nullptr;
    // Read before the new entry goes on the stack, or this would return the new screen itself.
    Screen* previous = GetCurrentScreen();
    m_screenStack.emplace_back(screen);
    // The copy takes the previous screen's sibling index, for example 2, to lie behind it;
    // otherwise it keeps the place it was created in.
    if (pushBehind && previous)
        screen->transform().SetSiblingIndex(previous->transform().GetSiblingIndex());
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceScreen(std::string_view path, bool pushBehind) {
    // Checked before the lookup, so an empty stack is reported once and a bad path is not reported
    // as well.
    if (m_screenStack.empty()) {
        Note(fmt::format("nothing to replace with '{}': the stack is empty", path));
        return nullptr;
    }
    Screen* model = GetScreenModel(path);
    return model ? ReplaceScreen(*model, pushBehind) : nullptr;
}

Screen* ScreenManager::ReplaceScreen(Screen& screenTemplate, bool pushBehind) {
    if (m_screenStack.empty()) {
        Note(
            fmt::format("nothing to replace with '{}': the stack is empty", screenTemplate.name()));
        return nullptr;
    }
    Screen* screen = Instantiate(screenTemplate);
    if (!screen) return nullptr;
    // Taken off only after the copy succeeded. The new screen takes over its level, so a stack of
    // three stays at three and the screens below remain hidden.
    Screen* previous = PopTop();
    if (pushBehind && previous)
        screen->transform().SetSiblingIndex(previous->transform().GetSiblingIndex());
    m_screensToDestory.emplace_back(previous);
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceAllScreens(std::string_view path) {
    Screen* model = GetScreenModel(path);
    return model ? ReplaceScreenAtStackLevel(*model, 0) : nullptr;
}

Screen* ScreenManager::ReplaceAllScreens(Screen& screenTemplate) {
    return ReplaceScreenAtStackLevel(screenTemplate, 0);
}

void ScreenManager::ReplaceScreenAtStackLevel(std::string_view path, int stackLevel) {
    if (Screen* model = GetScreenModel(path)) ReplaceScreenAtStackLevel(*model, stackLevel);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(Screen& screenTemplate, int stackLevel) {
    Screen* screen = Instantiate(screenTemplate);
    if (!screen) return nullptr;
    // Read before the loop removes the upper levels, since Swap has to hide the screen that was
    // showing.
    Screen* previous = GetCurrentScreen();
    // A level below 0 counts as 0. With four screens and level 1, three are popped and the new one
    // becomes the second; a level at or past the stack's size pops nothing, so the call acts as a
    // push.
    const std::size_t keep = static_cast<std::size_t>(std::max(0, stackLevel));
    while (m_screenStack.size() > keep)
        m_screensToDestory.emplace_back(PopTop());
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::PopScreen() {
    if (m_screenStack.empty()) {
        Note("nothing to pop: the stack is empty");
        return nullptr;
    }
    Screen* previous = PopTop();
    Screen* current = GetCurrentScreen();
    // PopTop only takes the screen off the stack; queueing it lets Swap hide it first and then
    // destroy it.
    m_screensToDestory.emplace_back(previous);
    Swap(previous, current);
    // Null both when the last screen was just popped and when the stack was empty from the start;
    // only the latter is logged.
    return current;
}

}  // namespace ZBCore::UI
