#pragma once

namespace Engine {

// Registers the audio components scene and template files may name
// (Engine.AudioSource).
void RegisterAudioTypes();

}  // namespace Engine
