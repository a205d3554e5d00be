#pragma once

#include "game/tools/ServerData.h"

#include <string>
#include <string_view>
#include <vector>

// The project's set-up record for its build and desktop tools (JSON): the
// company and bundle, build definitions, tool tips and editor windows. The
// game reads none of it at run time. The keystore's pass suffix is a secret
// of the build machine: no packaged file carries one and nothing logs it.
struct ToolTips {
    std::vector<std::string> toolTips;
};

struct ProjectGenericSettings {
    std::string companyName;
    std::string bundleID;
    std::string projectDefinitions;
};

struct BuildGenericSettings {
    std::vector<std::string> unwantedDefinitions;
};

struct PrototypeGenericSettings {
    ProjectGenericSettings projectSettings;
    BuildGenericSettings buildSettings;
};

struct DesktopToolSettings {
    ToolTips desktopToolTips;
};

struct FacebookWindowSettings {
    std::string className;
    std::string link;
};

struct KeystoreSettings {
    std::string passSuffix;
};

struct EditorToolSettings {
    FacebookWindowSettings facebookWindowSettings;
    KeystoreSettings keystoreSettings;
    ToolTips editorToolTips;
};

class ProjectStarterData final : public ServerData {
public:
    PrototypeGenericSettings cpiSettings;
    PrototypeGenericSettings prototypeSettings;
    DesktopToolSettings desktopToolSettings;
    EditorToolSettings editorToolSettings;

    std::unique_ptr<ServerData> CreateFromJSON(std::string_view json) const override;
};
