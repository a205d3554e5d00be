/*
 * Checks which preference keys are classed as secrets.
 */
#include "platform/device/SecretPrefs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct KeyCase {
    std::string key;
    bool secret;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << '"' << c.key << '"';
}

class SecretPrefsTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SecretPrefsTest, KnowsWhichKeysHoldSecrets) {
    EXPECT_EQ(Platform::IsSecretPrefKey(GetParam().key), GetParam().secret);
}

// Letter case counts for authCreationKey, yet an access token is known in camel case, snake case
// or capitals. It must end the key: accessTokenExpiry is no secret.
INSTANTIATE_TEST_SUITE_P(
    Keys, SecretPrefsTest,
    ::testing::Values(KeyCase{"authCreationKey", true}, KeyCase{"facebookAccessToken", true},
                      KeyCase{"someOtherAccessToken", true}, KeyCase{"oauth_access_token", true},
                      KeyCase{"ACCESS_TOKEN", true}, KeyCase{"authPlayerId", false},
                      KeyCase{"authInstallId", false}, KeyCase{"authcreationkey", false},
                      KeyCase{"accessTokenExpiry", false}, KeyCase{"", false}));

}  // namespace
