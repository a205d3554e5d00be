/*
 * Reads packaged level records from JSON and hands them out as plain pointers. A list entry may be
 * null, inline or the path of an asset file; the last two both end in ReadRecordFields, which
 * passes the "level" object on to the codec for the level's texts. Problems go to the field
 * context, and a false result travels back up through the readers. An entry replaces its target
 * only when it was read whole.
 */
#include "game/levels/LevelDataManager.h"

#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"

#include <fmt/format.h>

#include <optional>
#include <string>

// Goes on after a bad key, so one pass reports every bad key of the object. A key that is absent
// leaves its text as it was, while null clears it. On failure the output may already hold the good
// keys.
bool Engine::FieldCodec<GameRequests::Level>::Read(const nlohmann::json& in,
                                                   GameRequests::Level& out,
                                                   FieldContext& ctx) {
    if (!in.is_object())
        return ctx.Fail(fmt::format("expected an object of the level's texts, found {}",
                                    detail::JsonTypeName(in)));
    bool ok = true;
    for (const auto& [key, value] : in.items()) {
        // Maps the key to the member it fills; a null pointer marks an unknown key.
        std::optional<std::string>* text = key == "category"    ? &out.category
                                           : key == "levelType" ? &out.levelType
                                           : key == "clientID"  ? &out.clientID
                                                                : nullptr;
        FieldContext::Nested at(ctx, key);
        if (!text) {
            // Fail stands to the left of && so that it still runs when an earlier key has already
            // made ok false.
            ok = ctx.Fail("not a field of a level record") && ok;
        } else if (value.is_null()) {
            text->reset();
        } else if (value.is_string()) {
            *text = value.get<std::string>();
        } else {
            ok = ctx.Fail(fmt::format("expected a string or null, found {}",
                                      detail::JsonTypeName(value))) &&
                 ok;
        }
    }
    return ok;
}

namespace {

// Takes "level" as the only key. An empty object passes and leaves the record with its default
// level.
bool ReadRecordFields(const nlohmann::json& fields, LevelScriptable& out,
                      Engine::FieldContext& ctx) {
    if (!fields.is_object())
        return ctx.Fail(fmt::format("expected an object of fields, found {}",
                                    Engine::detail::JsonTypeName(fields)));
    bool ok = true;
    for (const auto& [key, value] : fields.items()) {
        Engine::FieldContext::Nested at(ctx, key);
        if (key != "level") {
            ok = ctx.Fail("not a field of LevelScriptable") && ok;
            continue;
        }
        // The read comes before ok for the same reason: short-circuiting would skip it after an
        // earlier failure.
        ok = Engine::FieldCodec<GameRequests::Level>::Read(value, out.level, ctx) && ok;
    }
    return ok;
}

}  // namespace

bool Engine::FieldCodec<std::shared_ptr<const LevelScriptable>>::Read(
    const nlohmann::json& in, std::shared_ptr<const LevelScriptable>& out, FieldContext& ctx) {
    if (in.is_null()) {
        out.reset();
        return true;
    }
    // Filled on the side and moved to the output at the end, so a failed read leaves the previous
    // record in place.
    auto record = std::make_shared<LevelScriptable>();
    if (in.is_string()) {
        const std::string path = in.get<std::string>();
        const auto file = Platform::Resources::LoadJson(path);
        // A file that did not load and one whose top level is not an object fail alike; Exists
        // only chooses the wording of the message.
        if (!file || !file->is_object())
            return ctx.Fail(fmt::format("data asset '{}' {}", path,
                                        Platform::Resources::Exists(path) ? "is damaged"
                                                                          : "is not packaged"));
        // A missing type, or one that is not a string, becomes empty text. That fails the
        // comparison below and is reported as a file without a type.
        const auto typed = file->find("type");
        const std::string type =
            typed != file->end() && typed->is_string() ? typed->get<std::string>() : "";
        if (type != LevelScriptable::TYPE_NAME)
            return ctx.Fail(fmt::format("data asset '{}' is a {}, not a {}", path,
                                        type.empty() ? "file without a type" : type,
                                        LevelScriptable::TYPE_NAME));
        const auto fields = file->find("fields");
        // A file without "fields" is read as if it had an empty object, which gives a default
        // record and no failure.
        if (!ReadRecordFields(fields != file->end() ? *fields : nlohmann::json::object(), *record,
                              ctx))
            return false;
    } else if (!ReadRecordFields(in, *record, ctx)) {
        return false;
    }
    out = std::move(record);
    return true;
}

void LevelDataManager::RegisterType() {
    Engine::ComponentRegistry::Register<LevelDataManager>(TYPE_NAME).Field(
        "m_levels", &LevelDataManager::m_levels);
}

// Null entries are skipped, so positions can shift: from A, null, B the result is A, B. The
// pointers reach into records that m_levels shares ownership of, so do not keep them past
// SetLevels or the manager's end.
std::vector<const GameRequests::Level*> LevelDataManager::GetLevels() const {
    std::vector<const GameRequests::Level*> levels;
    for (const auto& asset : m_levels)
        if (asset) levels.push_back(&asset->level);
    return levels;
}
