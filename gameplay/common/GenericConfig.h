#pragma once

#include "platform/device/Log.h"
#include "platform/engine/DataAssets.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace ZBGameplay {

// A config data asset of type T as a process-wide instance, read from the
// packaged resource "Configs" the first time it is asked for (T's type must
// be registered as a data type). None when the resource is missing. Main
// thread only.
template <class T>
class GenericConfig {
public:
    static constexpr const char* CONFIG_LOCATION = "Configs";

    static T* Instance() {
        if (!s_instance) Load();
        if (!s_instance) CreateConfig();
        return s_instance ? &*s_instance : nullptr;
    }
    static void SetInstance(std::optional<T> instance) { s_instance = std::move(instance); }

    static void Load() { s_instance = Engine::DataAssets::Load<T>(CONFIG_LOCATION); }
    // Configs are authored, never made at run time.
    static void CreateConfig() {}
    // An authoring helper: makes the folder when it is missing.
    static void ValidateDirectory(const std::filesystem::path& directory) {
        std::error_code ec;
        if (!std::filesystem::exists(directory, ec))
            std::filesystem::create_directories(directory, ec);
        if (ec) Platform::Log::Warning("gameplay", "{}: {}", directory.string(), ec.message());
    }

    // Forgets the instance (tests).
    static void Reset() { s_instance.reset(); }

private:
    static inline std::optional<T> s_instance;
};

}  // namespace ZBGameplay
