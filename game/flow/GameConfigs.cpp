/*
 * Keeps one shared copy of each of the two config structs and reads it from the config folder on
 * first request. Both go through Held<T>, whose static members exist once per type, so the two
 * configs never share state. A load that finds nothing is not tried again until Reset.
 * GameplayConfig::Current covers that case with built-in defaults, while AssetsConfig::Instance
 * passes the null on to its caller.
 */
#include "core/Debugger.h"
#include "game/flow/AssetsConfig.h"
#include "game/flow/GameplayConfig.h"
#include "platform/engine/AnimationCurveCodec.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/DataAssets.h"

#include <fmt/format.h>

namespace {

// The first asset of type T under "Config", or none (logged).
template <class T>
std::optional<T> LoadFirst(const char* what) {
    // Every asset of the type is read but one is kept: with three in the folder, the second and
    // third are dropped without a message.
    std::vector<T> all = Engine::DataAssets::LoadAll<T>(GameplayConfig::FOLDER);
    if (all.empty()) {
        ZBCore::Debugger::Warning(fmt::format("{}: no asset under \"{}\"; its defaults are used",
                                              what, GameplayConfig::FOLDER),
                                  SharedSystems::LOADING);
        return std::nullopt;
    }
    return std::move(all.front());
}

// The asset once loaded (an asset is a value: the whole struct is kept), and
// whether the load was tried, so a missing asset is looked for once.
template <class T>
struct Held {
    static inline std::optional<T> m_instance;
    static inline bool s_loaded = false;

    static const T* Get(const char* what) {
        if (!m_instance && !s_loaded) {
            // Set before the load, so a missing asset is searched for and logged once and not at
            // each call.
            s_loaded = true;
            m_instance = LoadFirst<T>(what);
        }
        // Points into the static optional, so the pointer must not be kept across Set or Reset.
        return m_instance ? &*m_instance : nullptr;
    }
    // Marks the load as done even for an empty value: after Set(nullopt), Get returns null without
    // looking in the folder.
    static void Set(std::optional<T> value) {
        m_instance = std::move(value);
        s_loaded = true;
    }
    // Clears the flag too, so the next Get reads the folder again.
    static void Reset() {
        m_instance.reset();
        s_loaded = false;
    }
};

}  // namespace

void GameplayConfig::RegisterType() {
    Engine::ComponentRegistry::RegisterData<GameplayConfig>(TYPE_NAME)
        .Field("heightCurve", &GameplayConfig::heightCurve)
        .Field("speedCurve", &GameplayConfig::speedCurve)
        .Field("minPullOverDistance", &GameplayConfig::minPullOverDistance)
        .Field("maxPullOverDistance", &GameplayConfig::maxPullOverDistance)
        .Field("aiMoveDuration", &GameplayConfig::aiMoveDuration)
        .Field("SkipDrivingAutoDriveDuration", &GameplayConfig::SkipDrivingAutoDriveDuration)
        .Field("dispatchDisplayDuration", &GameplayConfig::dispatchDisplayDuration)
        .Field("dispatchSkipDrivingDisplayDuration",
               &GameplayConfig::dispatchSkipDrivingDisplayDuration);
}

const GameplayConfig* GameplayConfig::Instance() {
    return Held<GameplayConfig>::Get(TYPE_NAME);
}

void GameplayConfig::SetInstance(std::optional<GameplayConfig> config) {
    Held<GameplayConfig>::Set(std::move(config));
}

const GameplayConfig& GameplayConfig::Current() {
    // Static, because the function returns a reference to it that must outlive the call.
    static const GameplayConfig s_defaults;
    const GameplayConfig* config = Instance();
    return config ? *config : s_defaults;
}

void GameplayConfig::Reset() {
    Held<GameplayConfig>::Reset();
}

void AssetsConfig::RegisterType() {
    // The table's entries are a data type of their own, so they are registered as well as the
    // table that holds them.
    Engine::ComponentRegistry::RegisterData<ChoicePanelType>(ChoicePanelType::TYPE_NAME)
        .Field("buttonTypes", &ChoicePanelType::buttonTypes)
        .Field("button", &ChoicePanelType::button);
    Engine::ComponentRegistry::RegisterData<AssetsConfig>(TYPE_NAME).Field(
        "choicePanels", &AssetsConfig::choicePanels);
}

const AssetsConfig* AssetsConfig::Instance() {
    return Held<AssetsConfig>::Get(TYPE_NAME);
}

void AssetsConfig::SetInstance(std::optional<AssetsConfig> config) {
    Held<AssetsConfig>::Set(std::move(config));
}

void AssetsConfig::Reset() {
    Held<AssetsConfig>::Reset();
}

const Engine::TemplateRef* AssetsConfig::GetChoiceButtonModel(
    ChoiceButtonKind::ButtonTypes btnType) const {
    // Entries are searched in file order, so a second entry of the same kind is never reached. The
    // result points into this table and lives no longer than it does.
    for (const ChoicePanelType& entry : choicePanels) {
        if (entry.buttonTypes == btnType) return &entry.button;
    }
    return nullptr;
}
