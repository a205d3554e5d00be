#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// The names of the 32 object layers (GameObject::layer), and masks of them
// for casts. Layers 0 to 5 carry the engine's built-in names ("Default",
// "TransparentFX", "Ignore Raycast", 3 unnamed, "Water", "UI"); a game names
// its own (6 to 31) once at registration. Main thread.
class LayerMask {
public:
    static constexpr int LAYER_COUNT = 32;

    // The layer of that name; -1 when no layer has it (or the name is empty).
    static int NameToLayer(std::string_view name);
    // The layer's name; "" when it has none or is out of range.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);

    // Names a game layer (6 to 31); false, and nothing changes, for a
    // built-in or out-of-range layer or a name another layer has.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names (tests).
    static void Reset();
};

}  // namespace Engine
