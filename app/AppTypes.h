#pragma once

namespace App {

// The app layer's registration function (see Engine::RegisterEngineTypes).
void RegisterAppTypes();

}  // namespace App
