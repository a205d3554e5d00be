#pragma once

#include <stdexcept>

namespace Platform {

// A plug-in call that failed on the device side: the class is missing from
// the build or the method raised. Callers that must not fail catch it.
class PluginCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Platform
