/*
 * Fills plain structs from JSON, either from an asset file holding a type name and its fields, or
 * from a value nested in another file. Callers arrive with a type_index and an untyped pointer,
 * and ComponentRegistry supplies the field bindings that know how to write through it. A file
 * passes through loading, a check of its declared type and then its fields, while an inline object
 * goes straight to the fields. Since nothing checks the pointer itself, it must point at an object
 * of exactly the type given.
 */
#include "platform/engine/DataAssets.h"

#include "platform/device/Log.h"
#include "platform/device/Resources.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/TypeName.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>

namespace Engine {

namespace {

constexpr const char* TYPE_KEY = "type";
constexpr const char* FIELDS_KEY = "fields";

// Goes through every field even after a failure. The call stands left of `&& ok` so that
// short-circuiting can't skip it: with three fields and the first one bad, the other two are still
// read and the result is false.
bool ReadFields(const DataType& type, const nlohmann::json& fields, void* out, FieldContext& ctx) {
    bool ok = true;
    for (auto f = fields.begin(); f != fields.end(); ++f) {
        FieldContext::Nested at(ctx, "." + f.key());
        const DataFieldBinding* binding = type.FindField(f.key());
        if (!binding) {
            ok = ctx.Fail(fmt::format("{} has no field '{}'; skipped", type.name, f.key())) && ok;
            continue;
        }
        // A codec may throw instead of returning false; catching here confines the loss to one
        // field.
        try {
            ok = binding->read(out, f.value(), ctx) && ok;
        } catch (const std::exception& e) {
            ok = ctx.Fail(fmt::format("bad value ({}); skipped", e.what())) && ok;
        }
    }
    return ok;
}

// Names the file's type, or says why not (logged against `ctx`).
const DataType* TypeOfFile(const nlohmann::json& json, const std::string& path, FieldContext& ctx) {
    if (!json.is_object()) {
        ctx.Fail(
            fmt::format("data asset '{}' is not an object (found {})", path, json.type_name()));
        return nullptr;
    }
    auto it = json.find(TYPE_KEY);
    if (it == json.end() || !it->is_string()) {
        ctx.Fail(fmt::format("data asset '{}' names no \"type\"", path));
        return nullptr;
    }
    const DataType* type = ComponentRegistry::FindData(it->get<std::string>());
    if (!type)
        ctx.Fail(
            fmt::format("data asset '{}' is of unknown type '{}'", path, it->get<std::string>()));
    return type;
}

// The file's fields into `out` (a `type`). A bad field is logged and skipped:
// the rest of the asset stands. References have no objects to name here.
bool ReadAsset(const DataType& type, const nlohmann::json& json, const std::string& path,
               void* out) {
    // Each file gets a context of its own, so one reached through a field of another file reports
    // under its own path.
    FieldContext ctx(path);
    ctx.SetWhere(fmt::format("{} [{}]", path, type.name));
    // A file without fields is valid and leaves `out` as the caller made it.
    if (auto fields = json.find(FIELDS_KEY); fields != json.end()) {
        if (fields->is_object()) {
            ReadFields(type, *fields, out, ctx);
        } else {
            ctx.Fail("\"fields\" must be a JSON object");
        }
    }
    // Deferred references hold pointers to `out` and to this local context, so they must run
    // before returning.
    ctx.RunDeferred();
    return true;
}

// The file at `path` into `out`, which must be a `type`; failures are logged against `ctx`.
bool ReadAssetFile(const DataType& type, std::string_view path, void* out, FieldContext& ctx) {
    const std::string p(path);
    auto json = Platform::Resources::LoadJson(path);
    if (!json) {
        // An empty result covers both a missing and an unreadable file; Exists tells them apart
        // for the message.
        ctx.Fail(fmt::format("data asset '{}' {}", p,
                             Platform::Resources::Exists(path) ? "is damaged" : "is not packaged"));
        return false;
    }
    const DataType* fileType = TypeOfFile(*json, p, ctx);
    if (!fileType) return false;
    // Checked before any field is read, so a file of another type leaves `out` untouched.
    if (fileType->type != type.type) {
        ctx.Fail(fmt::format("data asset '{}' is a {}, not a {}", p, fileType->name, type.name));
        return false;
    }
    return ReadAsset(type, *json, p, out);
}

bool IsJsonFile(const std::string& path) {
    // Shorter paths would make the subtraction below wrap round.
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 5);
    // Lowercased so that "Stage.JSON" matches too; the unsigned char keeps tolower defined for
    // bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".json";
}

}  // namespace

namespace detail {

// The two forms report differently: an inline object gives false if any field was bad, while a
// path gives true once the file's type matches, its bad fields only being logged.
bool ReadDataStruct(std::type_index type, void* out, const nlohmann::json& in, FieldContext& ctx) {
    const DataType* dt = ComponentRegistry::FindData(type);
    if (!dt) return ctx.Fail(fmt::format("{} is not a registered data type", TypeFullName(type)));
    if (in.is_string()) return ReadAssetFile(*dt, in.get<std::string>(), out, ctx);
    if (!in.is_object())
        return ctx.Fail(fmt::format("expected an object of fields or a data asset path, found {}",
                                    in.type_name()));
    return ReadFields(*dt, in, out, ctx);
}

void CopyDataStruct(std::type_index type, const void* from, void* to, const CloneMap& map) {
    const DataType* dt = ComponentRegistry::FindData(type);
    if (!dt) return;
    // Must come before the loop: assigning afterwards could overwrite the remapped links with the
    // originals.
    dt->assign(from, to);
    for (const DataFieldBinding& field : dt->fields)
        field.copy(from, to, map);  // links into the copied tree
}

bool LoadDataAsset(std::type_index type, std::string_view path, void* out) {
    FieldContext ctx{std::string(path)};
    const DataType* dt = ComponentRegistry::FindData(type);
    if (!dt) {
        ctx.Fail(fmt::format("{} is not a registered data type", TypeFullName(type)));
        return false;
    }
    return ReadAssetFile(*dt, path, out, ctx);
}

void LoadDataAssets(std::type_index type, std::string_view folder,
                    const std::function<void(const std::function<bool(void*)>& read)>& each) {
    const DataType* dt = ComponentRegistry::FindData(type);
    if (!dt) {
        Platform::Log::Warning("engine", "{}: {} is not a registered data type",
                               std::string(folder), TypeFullName(type));
        return;
    }
    for (const std::string& path : Platform::Resources::List(folder)) {
        // Other files are passed over before loading, so they are never reported as damaged.
        if (!IsJsonFile(path)) continue;
        FieldContext ctx(path);
        auto json = Platform::Resources::LoadJson(path);  // logs a damaged file
        if (!json) continue;
        const DataType* fileType = TypeOfFile(*json, path, ctx);
        if (!fileType || fileType->type != dt->type) continue;
        // The reader refers to this iteration's `json` and `path`, so `each` must use it during
        // the call and not keep it.
        each([&](void* out) { return ReadAsset(*dt, *json, path, out); });
    }
}

}  // namespace detail

}  // namespace Engine
