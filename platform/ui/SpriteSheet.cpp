/*
 * Reads sheet files into maps of sprites and finds sprites by reference. Find splits the
 * reference, ReadOnce takes the sheet from a shared store or has ReadSheet read it, ReadSprite
 * checks each entry, and Get looks up the name. Failed reads are stored with their reason just
 * like good ones, so a file is not tried again until ClearLoaded. The same store remembers which
 * messages were logged, which keeps repeated lookups quiet.
 */
#include "platform/ui/SpriteSheet.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/ui/UISystem.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace Engine::UI {

namespace {

struct Read {
    std::shared_ptr<const SpriteSheet> sheet;  // null: it could not be read
    // The end of a sentence, such as "cannot be read", which Load and Find put after the sheet's
    // name.
    std::string error;
};

struct Loaded {
    // A map keeps its entries in place as others are added, so the references ReadOnce returns
    // hold until ClearLoaded. std::less<> allows lookup by string_view without building a string.
    std::map<std::string, Read, std::less<>> sheets;
    std::set<std::string, std::less<>> logged;  // what was said once already
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

void WarnOnce(const std::string& key, const std::string& message) {
    // insert() reports false for a key already there, so one call both tests and records it.
    if (!loaded().logged.insert(key).second) return;
    Platform::Log::Warning("ui", "{}", message);
}

// [a, b, ...] of `count` finite numbers.
bool Numbers(const nlohmann::json& in, float* out, std::size_t count) {
    if (!in.is_array() || in.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!in[i].is_number()) return false;
        out[i] = in[i].get<float>();
        // Tested after the narrowing to float, so a number that a float can only hold as infinity
        // is refused too. On failure `out` may be partly filled, and callers must not use it.
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// One entry of the "sprites" object; null, with a line saying why, when it cannot be used.
SpritePtr ReadSprite(const std::string& sheet, const std::string& texture, const std::string& name,
                     const nlohmann::json& in) {
    const auto skipped = [&](const char* why) {
        Platform::Log::Warning("ui", "sprite sheet '{}': sprite '{}' is left out: {}", sheet, name,
                               why);
        // Said once: asking for it later adds no line of its own.
        loaded().logged.insert(sheet + SpriteSheet::SEPARATOR + name);
        return SpritePtr{};
    };
    if (!in.is_object()) return skipped("expected an object");
    float r[4];
    if (!in.contains("rect") || !Numbers(in["rect"], r, 4))
        return skipped("\"rect\" must be [x, y, width, height] in pixels");
    if (!(r[2] > 0.0f && r[3] > 0.0f)) return skipped("its rectangle has no area");
    auto s = std::make_shared<Sprite>();
    s->path = texture;
    s->rect = {r[0], r[1], r[2], r[3]};
    // Rounded from the entry alone, so the size is known without reading the picture; unlike
    // size(), it is not cut to the picture's bounds.
    s->width = static_cast<int>(std::lround(r[2]));
    s->height = static_cast<int>(std::lround(r[3]));
    if (in.contains("border")) {
        float b[4];
        // A bad border or pivot costs only itself: the sprite is kept with the default for that
        // field.
        if (Numbers(in["border"], b, 4) && b[0] >= 0.0f && b[1] >= 0.0f && b[2] >= 0.0f &&
            b[3] >= 0.0f) {
            s->border = {b[0], b[1], b[2], b[3]};
        } else {
            Platform::Log::Warning("ui",
                                   "sprite sheet '{}': sprite '{}' has no border: \"border\" must "
                                   "be [left, bottom, right, top], none below 0",
                                   sheet, name);
        }
    }
    if (in.contains("pivot")) {
        float p[2];
        if (Numbers(in["pivot"], p, 2)) {
            s->pivot = {p[0], p[1]};
        } else {
            Platform::Log::Warning(
                "ui",
                "sprite sheet '{}': sprite '{}' is pivoted at its centre: \"pivot\" must be [x, y]",
                sheet, name);
        }
    }
    return s;
}

Read ReadSheet(const std::string& path) {
    // Always the JSON file, even where a picture of the same name is found first.
    const std::string file = path.ends_with(".json") ? path : path + ".json";
    if (!Platform::Resources::Exists(file)) return {nullptr, "is not packaged"};
    const auto json = Platform::Resources::LoadJson(file);
    if (!json) return {nullptr, "cannot be read"};
    if (!json->is_object() || !json->contains("texture") || !(*json)["texture"].is_string() ||
        (*json)["texture"].get<std::string>().empty())
        return {nullptr, "names no \"texture\""};
    if (!json->contains("sprites") || !(*json)["sprites"].is_object())
        return {nullptr, "has no \"sprites\" object"};
    // Resolved once for the whole sheet, so its sprites and texturePath() name the same file.
    const std::string texture = Sprite::PicturePath((*json)["texture"].get<std::string>());
    std::map<std::string, SpritePtr, std::less<>> sprites;
    for (const auto& [name, entry] : (*json)["sprites"].items()) {
        if (SpritePtr s = ReadSprite(path, texture, name, entry))
            sprites.emplace(name, std::move(s));
    }
    // A sheet whose entries were all refused still counts as read; it is just empty, and lookups
    // in it fail by name.
    return {std::make_shared<const SpriteSheet>(texture, std::move(sprites)), {}};
}

// Stores under the path exactly as given, so "Sprites/ui" and "Sprites/ui.json" are separate
// entries read from one file.
const Read& ReadOnce(std::string_view path) {
    UISystem::Instance();  // its reset forgets the sheets
    Loaded& l = loaded();
    if (auto it = l.sheets.find(path); it != l.sheets.end()) return it->second;
    return l.sheets.emplace(std::string(path), ReadSheet(std::string(path))).first->second;
}

}  // namespace

std::shared_ptr<const SpriteSheet> SpriteSheet::Load(std::string_view path) {
    const Read& r = ReadOnce(path);
    if (!r.sheet)
        WarnOnce("sheet " + std::string(path),
                 fmt::format("sprite sheet '{}' {}", std::string(path), r.error));
    return r.sheet;
}

SpritePtr SpriteSheet::Find(std::string_view reference) {
    // Splits at the first separator: "Sprites/ui#a#b" asks the sheet "Sprites/ui" for "a#b".
    const std::size_t at = reference.find(SEPARATOR);
    const std::string_view path =
        at == std::string_view::npos ? reference : reference.substr(0, at);
    const std::string_view name =
        at == std::string_view::npos ? std::string_view{} : reference.substr(at + 1);
    const std::string key(reference);
    // "Sprites/ui", "#dot" and "Sprites/ui#" all end here, before any file is read.
    if (path.empty() || name.empty()) {
        WarnOnce(key, fmt::format("sprite '{}' names no sprite of a sheet (expected 'Sheet#name')",
                                  key));
        return nullptr;
    }
    const Read& r = ReadOnce(path);
    if (!r.sheet) {
        WarnOnce(key, fmt::format("sprite sheet '{}' {}: no sprite '{}'", std::string(path),
                                  r.error, std::string(name)));
        return nullptr;
    }
    SpritePtr s = r.sheet->Get(name);
    // An entry refused while reading is missing from the map too, but its key was recorded then,
    // so this adds no second line.
    if (!s)
        WarnOnce(key, fmt::format("sprite sheet '{}' has no sprite '{}'", std::string(path),
                                  std::string(name)));
    return s;
}

// Sheets and sprites still held elsewhere live on through their shared pointers; the next request
// reads the file afresh and may log its failures again.
void SpriteSheet::ClearLoaded() {
    loaded().sheets.clear();
    loaded().logged.clear();
}

SpritePtr SpriteSheet::Get(std::string_view name) const {
    const auto it = m_sprites.find(name);
    return it == m_sprites.end() ? nullptr : it->second;
}

}  // namespace Engine::UI
