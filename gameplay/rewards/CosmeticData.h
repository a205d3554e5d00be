#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/Sprite.h"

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

}  // namespace ZBGameplay

template <>
struct Engine::FieldCodec<ZBGameplay::CosmeticData>
    : Engine::DataFieldCodec<ZBGameplay::CosmeticData> {};

// A catalogue entry as a field: inline ({"clientID": "A", ...}) or the path of
// a data asset; null leaves no item. Each entry is an item of its own, so
// lists that share an entry share the item.
template <>
struct Engine::FieldCodec<ZBGameplay::CosmeticDataPtr> {
    static bool Read(const nlohmann::json& in, ZBGameplay::CosmeticDataPtr& out,
                     FieldContext& ctx) {
        if (in.is_null()) {
            out.reset();
            return true;
        }
        auto item = std::make_shared<ZBGameplay::CosmeticData>();
        if (!Engine::FieldCodec<ZBGameplay::CosmeticData>::Read(in, *item, ctx)) return false;
        out = std::move(item);
        return true;
    }
};
