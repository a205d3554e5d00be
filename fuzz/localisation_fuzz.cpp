// Arbitrary bytes as a packaged language table ("Configs/Localisation/Localisation_xx.txt")
// through the localisation manager, as start-up reads it and the game looks texts up: nothing
// may crash, and every text, table and array the manager kept answers its look-up.

#include "ScratchFolder.h"
#include "core/Localisation/LocalisationManager.h"
#include "platform/device/Resources.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using ZBLocalisation::LocalisationManager;
using ZBLocalisation::LocalisedLanguage;

fs::path Root() {
    static const fs::path root = [] {
        const fs::path made = FuzzSupport::ScratchFolder("localisation");
        fs::create_directories(made / LocalisationManager::FILEFOLDER);
        return made;
    }();
    return root;
}

// Every text under `table` answers its dotted key, and no object answers as a text (keys with a
// dot in them cannot be named by a dotted key and are passed over). A few thousand at most.
void CheckTable(const LocalisationManager& manager, const LocalisedLanguage::Dictionary& table,
                const std::string& prefix, int& budget) {
    for (const auto& [key, entry] : table) {
        if (--budget < 0) return;
        if (key.empty() || key.find('.') != std::string::npos) continue;
        const std::string path = prefix + key;
        const auto found = manager.FindString(path);
        if (entry.table) {
            if (found) std::abort();
            CheckTable(manager, *entry.table, path + ".", budget);
        } else if (found != entry.text) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Platform::Resources::SetRoot(Root());
        return true;
    }();
    (void)ready;
    {
        const fs::path file = Root() / LocalisationManager::FILEFOLDER /
                              (std::string(LocalisationManager::BASEFILENAME) + "xx.txt");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LocalisationManager manager;
    manager.Initialize();
    manager.SetLanguage("xx_YY");
    // A table goes under the locale it declares, whatever its file is named.
    if (!manager.currentLanguage() && !manager.languages().empty())
        manager.SetLanguage(manager.languages().begin()->first);
    (void)manager.GetString("a.b.c");
    (void)manager.GetString("");
    (void)manager.GetArrayRandomEntry(".a");
    const LocalisedLanguage* language = manager.currentLanguage();
    if (!language) return 0;  // nothing readable, and no English table here
    if (manager.GetCurrentVersion() != language->Version()) std::abort();
    int budget = 4096;
    CheckTable(manager, language->Strings(), "", budget);
    for (const auto& [key, texts] : language->Arrays()) {
        if (manager.GetArrayCount(key) != static_cast<int>(texts.size())) std::abort();
        if (manager.GetArray(key) != texts) std::abort();
        if (!texts.empty() &&
            manager.GetArrayEntry(key, static_cast<int>(texts.size()) - 1) != texts.back())
            std::abort();
        if (manager.GetArrayEntry(key, -1) != LocalisationManager::FALLBACK_TEXT) std::abort();
        if (--budget < 0) break;
    }
    return 0;
}
