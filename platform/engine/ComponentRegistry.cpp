/*
 * Keeps the tables that link names in files to component, data and transform types, and reads the
 * small values those files hold. Each kind has two maps: one from name to the entry it owns, one
 * from C++ type to a name, so a lookup by type goes through the name to the entry. Registering a
 * taken name replaces the entry, after which the type map is mended. Static registrations sit in a
 * list of their own, so that Reset can empty the tables and fill them again.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/device/Log.h"
#include "platform/engine/Templates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace Engine {

namespace {

// The type maps hold names and not pointers, so replacing an entry cannot leave them pointing at
// freed memory. std::less<> lets the name maps be searched by string_view without building a
// string.
struct Registry {
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> nameOfType;
    std::map<std::string, std::unique_ptr<DataType>, std::less<>> dataByName;
    std::unordered_map<std::type_index, std::string> nameOfDataType;
    std::map<std::string, std::unique_ptr<TransformType>, std::less<>> transformsByName;
    std::unordered_map<std::type_index, std::string> nameOfTransformType;
};

Registry& TheRegistry() {
    // Built on first use, so a registration that runs during static initialisation finds it ready
    // whatever the order of the source files.
    static Registry r;
    return r;
}

std::vector<void (*)()>& StaticRegistrations() {
    static std::vector<void (*)()> list;
    return list;
}

}  // namespace

namespace {

bool FitsFloat(double v) {
    // A double such as 1e39 is finite but beyond the largest float (about 3.4e38), and converting
    // it would be undefined behaviour. NaN and infinity fail the first test.
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

}  // namespace

namespace detail {

bool IsRegisteredAs(const Component& c, std::string_view name) {
    return ComponentRegistry::IsRegisteredAs(c, name);
}

const char* JsonTypeName(const nlohmann::json& j) {
    return j.type_name();
}

// Fills out from a list of exactly count numbers or from an object with the given names. count may
// be at most 4, the size of the local buffers. On failure out keeps its old values, because they
// are overwritten only after every number has passed.
bool ReadFloats(const nlohmann::json& in, float* out, const char* const* names, int count,
                FieldContext& ctx) {
    if (in.is_array()) {
        if (static_cast<int>(in.size()) != count) {
            return ctx.Fail(
                fmt::format("expected a list of {} numbers, found {}", count, in.size()));
        }
        float values[4];
        for (int i = 0; i < count; ++i) {
            if (!in[i].is_number()) return ctx.Fail(fmt::format("element {} is not a number", i));
            // Tested as a double, before the narrowing to float below.
            if (!FitsFloat(in[i].get<double>()))
                return ctx.Fail(fmt::format("element {} is out of range", i));
            values[i] = in[i].get<float>();
        }
        for (int i = 0; i < count; ++i)
            out[i] = values[i];
        return true;
    }
    if (in.is_object()) {
        float values[4];
        for (int i = 0; i < count; ++i) {
            // A name that is left out keeps its present value: {1, 2, 3} read from {"y": 5} with
            // names x, y, z becomes {1, 5, 3}. Unknown names are ignored.
            values[i] = out[i];
            if (auto it = in.find(names[i]); it != in.end()) {
                if (!it->is_number())
                    return ctx.Fail(fmt::format("\"{}\" is not a number", names[i]));
                if (!FitsFloat(it->get<double>()))
                    return ctx.Fail(fmt::format("\"{}\" is out of range", names[i]));
                values[i] = it->get<float>();
            }
        }
        for (int i = 0; i < count; ++i)
            out[i] = values[i];
        return true;
    }
    return ctx.Fail(fmt::format("expected a list of {} numbers, found {}", count, in.type_name()));
}

}  // namespace detail

bool FieldCodec<TemplateRef>::Read(const nlohmann::json& in, TemplateRef& out, FieldContext& ctx) {
    // Null means no template and clears a path set earlier; any other value that is not a string
    // fails and leaves the path alone.
    if (in.is_null()) {
        out.path.clear();
        return true;
    }
    if (!in.is_string())
        return ctx.Fail(fmt::format("expected a template path, found {}", in.type_name()));
    out.path = in.get<std::string>();
    // A template that does not exist gives a warning only: the path is kept and the read succeeds.
    // An empty path is accepted without one.
    if (!out.path.empty() && !Templates::Exists(out.path)) {
        ctx.Warn(fmt::format("template '{}' is not packaged", out.path));
    }
    return true;
}

namespace detail {

bool ArgFail(const CallArg& arg, std::size_t index, const char* wanted, std::string& error) {
    // Index counts from 0, the message from 1: index 0 reads "argument 1".
    error = fmt::format("argument {} is {}, not {}", index + 1, DescribeCallArg(arg), wanted);
    return false;
}

}  // namespace detail

// Takes the first exact match, case included, and gives null when there is none. The lookups below
// work the same way.
const FieldBinding* ComponentType::FindField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const MethodBinding* ComponentType::FindMethod(std::string_view methodName) const {
    for (const auto& m : methods) {
        if (m.name == methodName) return &m;
    }
    return nullptr;
}

const DataFieldBinding* DataType::FindField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

const TransformFieldBinding* TransformType::FindField(std::string_view fieldName) const {
    for (const auto& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

TransformType& ComponentRegistry::AddTransform(std::string name, std::type_index type,
                                               Transform::Maker maker) {
    Registry& r = TheRegistry();
    if (auto it = r.transformsByName.find(name); it != r.transformsByName.end()) {
        Platform::Log::Warning(
            "engine", "transform type '{}' registered again; the new one replaces it", name);
        // Removes the old type's name only if it is this one; a type known under another name
        // keeps that.
        if (auto n = r.nameOfTransformType.find(it->second->type);
            n != r.nameOfTransformType.end() && n->second == name)
            r.nameOfTransformType.erase(n);
        r.transformsByName.erase(it);
    }
    auto entry = std::make_unique<TransformType>();
    entry->name = name;
    entry->type = type;
    entry->maker = maker;
    // The entry lives on the heap, so this reference stays good when the pointer moves into the
    // map, until the name is registered again or Reset runs.
    TransformType& ref = *entry;
    // Comes before the line that moves name away, which leaves it unspecified.
    r.nameOfTransformType.emplace(type, name);
    r.transformsByName.emplace(std::move(name), std::move(entry));
    return ref;
}

const TransformType* ComponentRegistry::FindTransform(std::string_view name) {
    const Registry& r = TheRegistry();
    auto it = r.transformsByName.find(name);
    return it == r.transformsByName.end() ? nullptr : it->second.get();
}

const TransformType* ComponentRegistry::TransformTypeOf(const Transform& transform) {
    const Registry& r = TheRegistry();
    // typeid of a reference gives the object's actual class, so a class derived from a registered
    // one is not found under its base.
    auto it = r.nameOfTransformType.find(std::type_index(typeid(transform)));
    return it == r.nameOfTransformType.end() ? nullptr : FindTransform(it->second);
}

// Returns the new entry for the caller to fill in. A type may have several names: each finds an
// entry of its own, while nameOfType holds just one of them.
ComponentType& ComponentRegistry::Add(std::string name, std::type_index type,
                                      std::function<Component*(GameObject&)> add) {
    Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    if (it != r.byName.end()) {
        Platform::Log::Warning(
            "engine", "component type '{}' registered again; the new one replaces it", name);
        // Copied out first, since the erase below frees the entry that holds it.
        const std::type_index old = it->second->type;
        r.byName.erase(it);
        // The replaced type keeps a name of its own if it has another.
        if (auto n = r.nameOfType.find(old); n != r.nameOfType.end() && n->second == name) {
            // Say type X is registered as "A" and "B", with "A" in nameOfType. When "A" goes to
            // another type, X is listed under "B" from then on; without this step, lookups by X
            // would find the new owner's entry or nothing.
            r.nameOfType.erase(n);
            // The replaced entry has already gone from byName, so it cannot be found here. With
            // several names left, the alphabetically first is taken.
            for (const auto& [otherName, other] : r.byName) {
                if (other->type == old) {
                    r.nameOfType.emplace(old, otherName);
                    break;
                }
            }
        }
    }
    auto entry = std::make_unique<ComponentType>();
    entry->name = name;
    entry->type = type;
    entry->add = std::move(add);
    ComponentType& ref = *entry;
    r.nameOfType.emplace(type, name);  // a second name leaves the first in place
    r.byName.emplace(std::move(name), std::move(entry));
    return ref;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    const Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) {
    return FindByType(std::type_index(typeid(component)));
}

// Goes from type to name to entry, so a type with two names gives the entry of the one listed in
// nameOfType.
const ComponentType* ComponentRegistry::FindByType(std::type_index type) {
    const Registry& r = TheRegistry();
    auto it = r.nameOfType.find(type);
    return it == r.nameOfType.end() ? nullptr : Find(it->second);
}

const MethodBinding* ComponentRegistry::FindMethod(const Component& component,
                                                   std::string_view name) {
    const ComponentType* type = TypeOf(component);
    // Null stands both for an unregistered type and for a registered one without such a method.
    return type ? type->FindMethod(name) : nullptr;
}

// Follows the same steps as Add, down to giving a replaced type another of its names.
DataType& ComponentRegistry::AddData(std::string name, std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.dataByName.find(name);
    if (it != r.dataByName.end()) {
        Platform::Log::Warning("engine", "data type '{}' registered again; the new one replaces it",
                               name);
        // Needed after the erase, so it is copied before the entry is freed.
        const std::type_index old = it->second->type;
        r.dataByName.erase(it);
        if (auto n = r.nameOfDataType.find(old); n != r.nameOfDataType.end() && n->second == name) {
            r.nameOfDataType.erase(n);
            for (const auto& [otherName, other] : r.dataByName) {
                if (other->type == old) {
                    r.nameOfDataType.emplace(old, otherName);
                    break;
                }
            }
        }
    }
    auto entry = std::make_unique<DataType>();
    entry->name = name;
    entry->type = type;
    DataType& ref = *entry;
    // Has no effect if the type already has a name: the earlier one stays its answer in
    // DataNameOf.
    r.nameOfDataType.emplace(type, name);
    r.dataByName.emplace(std::move(name), std::move(entry));
    return ref;
}

const DataType* ComponentRegistry::FindData(std::string_view name) {
    const Registry& r = TheRegistry();
    auto it = r.dataByName.find(name);
    return it == r.dataByName.end() ? nullptr : it->second.get();
}

const DataType* ComponentRegistry::FindData(std::type_index type) {
    const Registry& r = TheRegistry();
    auto it = r.nameOfDataType.find(type);
    return it == r.nameOfDataType.end() ? nullptr : FindData(it->second);
}

// Returns a copy, so the caller's text survives a later registration or Reset; an unregistered
// type gives an empty string.
std::string ComponentRegistry::DataNameOf(std::type_index type) {
    const Registry& r = TheRegistry();
    auto it = r.nameOfDataType.find(type);
    return it == r.nameOfDataType.end() ? std::string() : it->second;
}

std::string ComponentRegistry::NameOf(const Component& component) {
    return NameOf(std::type_index(typeid(component)));
}

std::string ComponentRegistry::NameOf(std::type_index type) {
    const Registry& r = TheRegistry();
    auto it = r.nameOfType.find(type);
    return it == r.nameOfType.end() ? std::string() : it->second;
}

// Starts from the name, so it holds for each name of a type, where NameOf knows only one. The
// class must match exactly: an object of a derived class gives false.
bool ComponentRegistry::IsRegisteredAs(const Component& component, std::string_view name) {
    const ComponentType* type = Find(name);
    return type && type->type == std::type_index(typeid(component));
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    // Comes out sorted, as byName is an ordered map.
    for (const auto& [name, type] : TheRegistry().byName)
        out.push_back(name);
    return out;
}

// Frees every entry, so pointers and references obtained earlier from Find or Add must not be used
// afterwards. Types registered by other means than the static list are gone until someone adds
// them again.
void ComponentRegistry::Reset() {
    Registry& r = TheRegistry();
    r.byName.clear();
    r.nameOfType.clear();
    r.dataByName.clear();
    r.nameOfDataType.clear();
    r.transformsByName.clear();
    r.nameOfTransformType.clear();
    // Runs them in the order they were first added, so a name claimed twice ends with the same
    // owner as before. A registration must not add a new one to the list from here, since growing
    // the vector would invalidate this loop.
    for (auto* registration : StaticRegistrations())
        registration();
}

void ComponentRegistry::AddStaticRegistration(void (*registration)()) {
    if (!registration) return;
    auto& list = StaticRegistrations();
    // A function listed twice would run twice at each Reset, replacing its own entries with a
    // warning every time.
    if (std::find(list.begin(), list.end(), registration) != list.end()) return;
    list.push_back(registration);
    // Also runs now, so its types can be used without waiting for a Reset.
    registration();
}

}  // namespace Engine
