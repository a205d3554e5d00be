#pragma once

#include <string>

namespace Engine {

class GameObject;

// A packaged template named by its path ("Prefabs/Popups/PopUpSettings"),
// as scene and template files hold it.
struct TemplateRef {
    std::string path;

    bool empty() const { return path.empty(); }
    // See Templates::Instantiate; null when empty or the template cannot be built.
    GameObject* Instantiate(GameObject* parent = nullptr) const;

    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

}  // namespace Engine
