#pragma once

#include "core/Services/IGameSettingsManager.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace TestSupport {

// A settings manager that holds whatever document and core sections the test gives it (none
// until then), and notes each pause notice ("pause", "resume").
class HeldSettings final : public ZBCore::Services::IGameSettingsManager {
public:
    HeldSettings() = default;
    explicit HeldSettings(std::shared_ptr<ZBGameSettings::GameSettings> held)
        : document(std::move(held)) {}

    std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() override { return document; }
    std::shared_ptr<const ZBCore::Services::CoreSettingsView> GetCoreSettings() override {
        return coreSettings;
    }
    void DoOnApplicationPause(bool paused) override {
        if (onNote) onNote(paused ? "pause" : "resume");
    }

    std::shared_ptr<ZBGameSettings::GameSettings> document;
    std::shared_ptr<const ZBCore::Services::CoreSettingsView> coreSettings;
    // Where the notes go (a journal shared with other stand-ins, say); none by default.
    std::function<void(const std::string&)> onNote;
};

}  // namespace TestSupport
