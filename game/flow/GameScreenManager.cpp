/*
 * Turns a screen id into its template path and hands it to the core's screen stack; no state is
 * kept here, and without a stack each call gives null.
 */
#include "game/flow/GameScreenManager.h"

#include "core/UI/ScreenManager.h"

std::string_view GameScreenManager::GetScreenDir(ScreenID id) {
    const auto index = static_cast<std::size_t>(id);
    // The cast makes a negative id a huge index, so one comparison guards both ends: -1 and 8 both
    // give "NONE".
    return index < ScreenDir.size() ? ScreenDir[index] : ScreenDir[NONE];
}

ZBCore::UI::Screen* GameScreenManager::PushScreen(ScreenID id, bool pushBehind) {
    auto* screens = ZBCore::UI::ScreenManager::Instance();
    return screens ? screens->PushScreen(GetScreenDir(id), pushBehind) : nullptr;
}

ZBCore::UI::Screen* GameScreenManager::ReplaceScreen(ScreenID id, bool pushBehind) {
    auto* screens = ZBCore::UI::ScreenManager::Instance();
    return screens ? screens->ReplaceScreen(GetScreenDir(id), pushBehind) : nullptr;
}

ZBCore::UI::Screen* GameScreenManager::PopScreen() {
    auto* screens = ZBCore::UI::ScreenManager::Instance();
    return screens ? screens->PopScreen() : nullptr;
}
