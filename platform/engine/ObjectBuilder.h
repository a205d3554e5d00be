#pragma once

#include "platform/engine/FieldContext.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Component;
struct ComponentType;
}  // namespace Engine

namespace Engine::detail {

// A parsed template file (Templates.cpp keeps them for reuse).
struct TemplateFile {
    nlohmann::json json;
    std::string file;  // the file read, whatever spelling of its path was asked for
};
// Null (logged) when missing, damaged or not one object.
std::shared_ptr<const TemplateFile> LoadTemplate(std::string_view path);
// For the root of a template model (Templates::Model): the active flag its
// file gives it (the model itself is held inactive). Nothing for any other object.
std::optional<bool> ModelRootActive(const GameObject& object);

// Builds object trees from scene and template files (format in Templates.h).
// Trees are held inactive while built. Finish sets the references, gives
// every top-level object the active flag its file says (no callbacks yet),
// and then runs the creation callbacks tree by tree: a callback already sees
// every object of the file as the file made it.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::string source);

    // `templateFile`: the file of the template `node` comes from, if any, so
    // that it cannot include itself.
    GameObject* Build(const nlohmann::json& node, GameObject* parent, int scene,
                      std::string_view templateFile = {});
    void Finish();
    // For a model: sets the references and leaves every tree held inactive,
    // running no callbacks. Returns the active flag the first tree's file
    // gives its top object.
    bool FinishHeld();

private:
    GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, int scene,
                          const std::string& path, int depth);
    // The kind of transform the node's object is made with ("transform"'s "type").
    Transform::Maker TransformMaker(const nlohmann::json& node, GameObject* parent,
                                    const std::string& parentPath, const std::string& name);
    void ApplyTransform(const nlohmann::json& node, GameObject& object);
    // The node's `key` list, with `where` the node's place, which the context is set to; null
    // when the node has none, and (logged) when it is not a list.
    const nlohmann::json* FindList(const nlohmann::json& node, const char* key,
                                   const std::string& path, std::string& where);
    void ApplyProperties(const nlohmann::json& node, GameObject& object, const std::string& path);
    void AddComponents(const nlohmann::json& node, GameObject& object, const std::string& path);
    // Reads a "fields" object into the component; `again` when an earlier key
    // of the file may have read the same fields (overrides).
    void ReadFields(const nlohmann::json& fields, const ComponentType& type, Component& component,
                    const std::string& where, bool again);
    // The "overrides" of a node built from a template whose top is `object`.
    void ApplyOverrides(const nlohmann::json& node, GameObject& object, const std::string& path);
    void BuildChildren(const nlohmann::json& node, GameObject& object, int scene,
                       const std::string& path, int depth);

    struct Root {
        Ref<GameObject> object;
        bool active;
    };

    FieldContext m_context;
    std::vector<Root> m_roots;
    GameObject* m_heldRoot = nullptr;  // top of the tree being built
    bool m_rootActive = true;          // what its file says its active flag is
    int m_templateNesting = 0;
    std::vector<std::string> m_templateFiles;  // the templates being built, outermost first
};

}  // namespace Engine::detail
