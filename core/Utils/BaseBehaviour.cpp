#include "core/Utils/BaseBehaviour.h"

namespace ZBCore::Utils {

void BaseBehaviour::OnDestroy() {
    CancelRequests();
    OnBehaviourDestroy();
}

void BaseBehaviour::CancelRequests() {
    // The web-image loader is told of each key once it exists; until then the
    // component has no downloads to stop.
    m_imageRequests.clear();
}

}  // namespace ZBCore::Utils
