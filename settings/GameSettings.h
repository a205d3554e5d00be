#pragma once

namespace ZBGameSettings {

// The remote settings document. Its sections arrive with the settings
// records; until then the document holds none, and readers treat every
// section as not configured.
class GameSettings {
public:
    virtual ~GameSettings() = default;
};

}  // namespace ZBGameSettings
