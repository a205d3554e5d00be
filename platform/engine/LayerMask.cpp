/*
 * Keeps one table of layer names, filled with the built-in ones on first use, where a layer's
 * number is its index. Masks and renames find names through the same linear search, which treats
 * an empty name as no match.
 */
#include "platform/engine/LayerMask.h"

#include <array>

namespace Engine {

namespace {

constexpr int FIRST_USER_LAYER = 6;

std::array<std::string, LayerMask::LAYER_COUNT> BuiltIn() {
    std::array<std::string, LayerMask::LAYER_COUNT> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::LAYER_COUNT>& Names() {
    static std::array<std::string, LayerMask::LAYER_COUNT> names = BuiltIn();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < LAYER_COUNT; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return Names()[static_cast<std::size_t>(layer)];
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // Unsigned, so that layer 31 can be shifted to the top bit. "Water" and "UI" give 16 | 32
        // = 48.
        if (layer >= 0) mask |= std::uint32_t{1} << layer;
    }
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < FIRST_USER_LAYER || layer >= LAYER_COUNT) return false;
    // Giving a layer its present name again succeeds. An empty name has no owner, so it passes and
    // clears the layer's name.
    const int owner = NameToLayer(name);
    if (owner >= 0 && owner != layer) return false;
    Names()[static_cast<std::size_t>(layer)] = std::move(name);
    return true;
}

void LayerMask::Reset() {
    Names() = BuiltIn();
}

}  // namespace Engine
