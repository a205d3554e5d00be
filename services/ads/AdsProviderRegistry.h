#pragma once

#include "services/ads/AdsProviderBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ZBAds {

// The providers known by name, the one list both the waterfall walk (can this name be used?)
// and the ads manager's classification (make the provider of this name) read. A name is matched
// exactly, letter case included. The mediation adapter registers itself here; tests register a
// double under its name.
class AdsProviderRegistry {
public:
    // Answers once, possibly later, whether the provider can be used on this device.
    using CanUse = std::function<void(std::function<void(bool)> answer)>;
    using Create = std::function<std::unique_ptr<AdsProviderBase>()>;

    struct Entry {
        CanUse canUse;
        Create create;
    };

    // A second registration under the same name replaces the first.
    static void Register(const std::string& name, Entry entry);
    // Null when the name is not registered.
    static const Entry* Find(const std::string& name);
    // Forgets every registration (tests).
    static void Reset();

private:
    static std::map<std::string, Entry>& Entries();
};

}  // namespace ZBAds
