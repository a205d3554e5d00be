#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

namespace detail {
// Reads the asset at `path` into `out`, an object of `type`; false (logged) when it cannot.
bool LoadDataAsset(std::type_index type, std::string_view path, void* out);
// For each asset of `type` under `folder`, in path order: `each(read)`, where
// read(out) reads it into an object of `type` (false, logged, when it cannot).
void LoadDataAssets(std::type_index type, std::string_view folder,
                    const std::function<void(const std::function<bool(void*)>& read)>& each);
}  // namespace detail

// Data assets: plain structs (tuning, level lists, configs) kept as packaged
// JSON files and read through the field codecs scene files use. Their type is
// registered with its fields in a layer's registration function:
//
//     Engine::ComponentRegistry::RegisterData<GameplayConfig>("GameplayConfig")
//         .Field("baseEarnings", &GameplayConfig::baseEarnings);
//
// and each file says which type it holds (the format is in Templates.h):
//
//     {"type": "GameplayConfig", "fields": {"baseEarnings": 100}}
//
// Fields the file leaves out keep the struct's defaults; unknown fields and
// bad values are logged with the file and skipped, and the rest is read.
// Every load reads the file again and gives a value of its own. Main thread.
class DataAssets {
public:
    // The asset at that path ("Configs/Gameplay"), or nothing (logged) when the
    // file is missing, damaged, not an object, or holds another type.
    template <class T>
    static std::optional<T> Load(std::string_view path) {
        static_assert(std::is_default_constructible_v<T>, "DataAssets: T must be a plain struct");
        T value{};
        if (!detail::LoadDataAsset(std::type_index(typeid(T)), path, &value)) return std::nullopt;
        return value;
    }

    // Every asset of type T in the folder ("Levels/") and its subfolders, in
    // path order. Files of other registered types are passed over; damaged,
    // untyped or unknown-typed JSON files are logged and passed over.
    template <class T>
    static std::vector<T> LoadAll(std::string_view folder) {
        static_assert(std::is_default_constructible_v<T>, "DataAssets: T must be a plain struct");
        std::vector<T> out;
        detail::LoadDataAssets(std::type_index(typeid(T)), folder,
                               [&out](const std::function<bool(void*)>& read) {
                                   T value{};
                                   if (read(&value)) out.push_back(std::move(value));
                               });
        return out;
    }
};

}  // namespace Engine
