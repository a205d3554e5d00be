#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace ZBGameplay {

// One cosmetic of the catalogue (editor data): its id everywhere, the
// localisation key of its name, its template and its pictures. The game
// derives its own cosmetic type from it.
struct CosmeticData {
    static constexpr const char* TYPE_NAME = "ZBGameplay.CosmeticData";

    virtual ~CosmeticData() = default;

    std::string clientID;
    std::string localKey;
    Engine::TemplateRef gameObject;
    Engine::UI::SpritePtr displayImage;
    Engine::UI::SpritePtr buttonImage;  // optional
};

using CosmeticDataPtr = std::shared_ptr<CosmeticData>;

// Catalogue items kept as data asset files are shared: every field that names
// the same file while an item read from it is alive gets that very item, so a
// picture set on it shows wherever it is listed. The file's type says which
// kind of item it is (a type the game derives and registers here).
// Main thread only.
class CosmeticAssets {
public:
    template <class T>
    static void RegisterItemType(const char* typeName) {
        RegisterFactory(typeName, [](const std::string& path, Engine::FieldContext& ctx) {
            auto item = std::make_shared<T>();
            if (!Engine::FieldCodec<T>::Read(nlohmann::json(path), *item, ctx))
                return CosmeticDataPtr{};
            return CosmeticDataPtr(std::move(item));
        });
    }

    // The shared item of the file at `path`, or null (after ctx.Fail).
    static CosmeticDataPtr Load(const std::string& path, Engine::FieldContext& ctx);

private:
    using Factory = std::function<CosmeticDataPtr(const std::string&, Engine::FieldContext&)>;
    static void RegisterFactory(const std::string& typeName, Factory factory);
};

}  // namespace ZBGameplay

template <>
struct Engine::FieldCodec<ZBGameplay::CosmeticData>
    : Engine::DataFieldCodec<ZBGameplay::CosmeticData> {};

// A catalogue entry as a field: inline ({"clientID": "A", ...}), an item of
// its own, or the path of a data asset, the file's shared item (CosmeticAssets);
// null leaves no item.
template <>
struct Engine::FieldCodec<ZBGameplay::CosmeticDataPtr> {
    static bool Read(const nlohmann::json& in, ZBGameplay::CosmeticDataPtr& out,
                     FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        if (in.is_string()) {
            auto item = ZBGameplay::CosmeticAssets::Load(in.get<std::string>(), ctx);
            if (!item) return false;
            out = std::move(item);
            return true;
        }
        auto item = std::make_shared<ZBGameplay::CosmeticData>();
        if (!Engine::FieldCodec<ZBGameplay::CosmeticData>::Read(in, *item, ctx)) return false;
        out = std::move(item);
        return true;
    }
};
