#pragma once

#include "platform/engine/Component.h"

#include <string>

// An authoring copy of a text, kept beside it in the template.
class UITextSave final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "UITextSave";

    std::string originalText;
};
