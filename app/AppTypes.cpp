// The app layer's types, registered in one place: the registry's header stays
// out of the component files.
#include "app/AppTypes.h"

#include "platform/engine/ComponentRegistry.h"

namespace App {

namespace {

void RegisterNow() {
    // The app places no component types of its own in packaged files.
}

}  // namespace

void RegisterAppTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace App
