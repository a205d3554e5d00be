#pragma once

namespace ZBCore {

// Gated touch input for game code: the core access's operations, which
// answer false without an input controller (and while it blocks input).
class ZBInput {
public:
    static bool GetMouseButtonDown(int fingerIndex);
    static bool GetMouseButton(int fingerIndex);
    static bool GetMouseButtonUp(int fingerIndex);
};

}  // namespace ZBCore
