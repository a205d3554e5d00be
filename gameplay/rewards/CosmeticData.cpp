#include "gameplay/rewards/CosmeticData.h"

#include "platform/device/Resources.h"

#include <fmt/format.h>

#include <map>

namespace ZBGameplay {

namespace {

std::map<std::string, std::function<CosmeticDataPtr(const std::string&, Engine::FieldContext&)>>&
Factories() {
    static std::map<std::string,
                    std::function<CosmeticDataPtr(const std::string&, Engine::FieldContext&)>>
        factories;
    return factories;
}

// Weak: an item lives as long as a list holds it, and a later load after
// every holder has gone reads the file afresh.
std::map<std::string, std::weak_ptr<CosmeticData>>& Loaded() {
    static std::map<std::string, std::weak_ptr<CosmeticData>> loaded;
    return loaded;
}

}  // namespace

void CosmeticAssets::RegisterFactory(const std::string& typeName, Factory factory) {
    Factories()[typeName] = std::move(factory);
}

CosmeticDataPtr CosmeticAssets::Load(const std::string& path, Engine::FieldContext& ctx) {
    if (CosmeticDataPtr live = Loaded()[path].lock()) return live;
    const auto json = Platform::Resources::LoadJson(path);
    std::string type = CosmeticData::TYPE_NAME;
    if (json && json->is_object() && json->contains("type") && (*json)["type"].is_string())
        type = (*json)["type"].get<std::string>();
    CosmeticDataPtr item;
    if (const auto found = Factories().find(type); found != Factories().end()) {
        item = found->second(path, ctx);
    } else {
        // The base item reads the file itself and says what is wrong with it.
        auto base = std::make_shared<CosmeticData>();
        if (Engine::FieldCodec<CosmeticData>::Read(nlohmann::json(path), *base, ctx))
            item = std::move(base);
    }
    if (item) Loaded()[path] = item;
    return item;
}

}  // namespace ZBGameplay
