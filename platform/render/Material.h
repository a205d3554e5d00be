#pragma once

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"

#include <string>
#include <string_view>

namespace Engine {

// How a renderer's surface looks: its main colour (alpha included). A
// material is an engine asset (Asset.h), shared by every renderer that
// names it: a packaged material file is made once and shared, and a change
// to a shared material shows on all of them. A renderer that must look
// different on its own asks for its own instance (Renderer::material()).
//
// Packaged material files are data assets (Templates.h):
//   {"type": "Material", "fields": {"color": [0.2, 0.2, 0.25, 1]}}
class Material final : public Asset {
public:
    static constexpr const char* TYPE_NAME = "Material";
    static constexpr const char* INSTANCE_SUFFIX = " (Instance)";

    static Material* Create(const Color& color = Color::white(), std::string name = {});
    // A copy named "<name> (Instance)".
    static Material* Instantiate(const Material& source);
    // The packaged material at that path ("Materials/Road"), made on the first
    // load and shared from then on; null (logged) when it is missing or damaged.
    static Material* Load(std::string_view path);

    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }

private:
    friend class Asset;
    Material() = default;

    Color m_color = Color::white();
};

// What a packaged material file holds.
struct MaterialData {
    Color color = Color::white();
};

}  // namespace Engine
