#pragma once

#include "platform/engine/Component.h"

#include <string>

// Gives the text on its own object the localised text of a key when it is
// created, so templates name keys and the language tables hold the words.
// Without the localisation service, or for a key the tables lack, the
// template's own text stays (a missing key is logged once per label).
class LocalisedText final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "LocalisedText";
    static void RegisterType();

    void OnCreate() override;
    // Sets the key and shows its text now.
    void SetKey(std::string key);
    const std::string& key() const { return m_key; }

private:
    void Apply();

    std::string m_key;
};
