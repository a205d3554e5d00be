#pragma once

#include "platform/engine/FieldCodec.h"

#include <string>
#include <vector>

namespace ZBGDPR {

// What the consent pop-up says and which policy it asks about: localisation
// keys for its texts, the body paragraphs with their links, and `version`,
// the policy's consent id (a new one asks every player again). A packaged
// data asset ("Configs/GDPRData"), read through Engine::DataAssets.
struct GDPRData {
    static constexpr const char* TYPE_NAME = "ZBGDPR.GDPRData";

    // One paragraph and the link under it; either key may be empty.
    struct BodyLink {
        static constexpr const char* TYPE_NAME = "ZBGDPR.GDPRData.BodyLink";

        std::string bodyKey;
        std::string linkKey;
        std::string link;
    };

    std::string revokeConsentIosKey;
    std::string revokeConsentAndroidKey;
    std::string titleKey;
    std::string footerKey;
    std::vector<BodyLink> bodyLinks;
    std::string version;
    std::string acceptButton;
    std::string privacyPolicyVersion;

    static void RegisterType();
};

}  // namespace ZBGDPR

template <>
struct Engine::FieldCodec<ZBGDPR::GDPRData::BodyLink>
    : Engine::DataFieldCodec<ZBGDPR::GDPRData::BodyLink> {};
