/*
 * Puts what a component can learn about its object and relatives into one slash-separated string,
 * so a caller can check several lookups with a single comparison.
 */
#include "ComponentOnlyProbe.h"

namespace EngineTest {

std::string ComponentOnlyProbe::Describe() const {
    const bool here = GetComponent<ComponentOnlyMarker>() != nullptr;
    const bool above = GetComponentInParent<ComponentOnlyMarker>() != nullptr;
    const auto below = GetComponentsInChildren<ComponentOnlyMarker>().size();
    // The cast cuts x toward zero, and the flags print as 1 or 0.
    return name() + "/" + tag() + "/" + std::to_string(static_cast<int>(transform().position().x)) +
           "/" + std::to_string(here) + "/" + std::to_string(above) + "/" + std::to_string(below) +
           "/" + std::to_string(CompareTag("Untagged"));
}

}  // namespace EngineTest
