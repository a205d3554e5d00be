#pragma once

#include "platform/engine/FieldContext.h"
#include "platform/engine/Ref.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Engine::detail {

// Builds object trees from scene and template files (format in Templates.h).
// Trees are held inactive while built; Finish sets the references and then
// switches each top-level object on as its file says, which runs the
// creation callbacks.
class ObjectBuilder {
public:
    explicit ObjectBuilder(std::string source);

    GameObject* Build(const nlohmann::json& node, GameObject* parent, int scene);
    void Finish();

private:
    GameObject* BuildNode(const nlohmann::json& node, GameObject* parent, int scene,
                          const std::string& path, int depth);
    void ApplyProperties(const nlohmann::json& node, GameObject& object, const std::string& path);
    void AddComponents(const nlohmann::json& node, GameObject& object, const std::string& path);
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
};

}  // namespace Engine::detail
