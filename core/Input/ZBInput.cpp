/*
 * Forwards each query to the core access, looked up anew every time, so nothing is cached here and
 * a query without a core answers false.
 */
#include "core/Input/ZBInput.h"

#include "core/Ziroduzi/CoreAccess.h"

namespace ZBCore {

bool ZBInput::GetMouseButtonDown(int fingerIndex) {
    auto* core = Ziroduzi::Core();
    return core && core->GetMouseButtonDown(fingerIndex);
}

bool ZBInput::GetMouseButton(int fingerIndex) {
    auto* core = Ziroduzi::Core();
    return core && core->GetMouseButton(fingerIndex);
}

bool ZBInput::GetMouseButtonUp(int fingerIndex) {
    auto* core = Ziroduzi::Core();
    return core && core->GetMouseButtonUp(fingerIndex);
}

}  // namespace ZBCore
