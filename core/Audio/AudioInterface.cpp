/*
 * Registers the AudioInterface component under its TYPE_NAME, the type string used in scene files.
 */
#include "core/Audio/AudioInterface.h"

#include "platform/engine/ComponentRegistry.h"

namespace ZBAudio {

void AudioInterface::RegisterType() {
    Engine::ComponentRegistry::Register<AudioInterface>(TYPE_NAME);
}

}  // namespace ZBAudio
