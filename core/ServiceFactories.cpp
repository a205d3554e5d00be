/*
 * One lazily built table; Reset empties it in place, keeping references from Get valid.
 */
#include "core/ServiceFactories.h"

namespace ZBCore {

ServiceFactories& ServiceFactories::Get() {
    static ServiceFactories factories;
    return factories;
}

void ServiceFactories::Reset() {
    Get() = ServiceFactories{};
}

}  // namespace ZBCore
