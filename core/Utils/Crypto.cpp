#include "core/Utils/Crypto.h"

#include "core/Debugger.h"
#include "core/Utils/Base64.h"
#include "core/Utils/Utf8.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace ZBCore::Utils {

std::string Crypto::GetHMAC(std::string_view authCreationKey, std::string_view requestData) {
    std::string key = Utf8::ToAscii(authCreationKey);
    const std::string data = Utf8::ToAscii(requestData);
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    // EVP_Q_mac wants a non-null key even when it is empty.
    static const unsigned char EMPTY_KEY = 0;
    const auto* keyBytes =
        key.empty() ? &EMPTY_KEY : reinterpret_cast<const unsigned char*>(key.data());
    const unsigned char* result =
        EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, keyBytes, key.size(),
                  reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
                  sizeof(mac), &length);
    OPENSSL_cleanse(key.data(), key.size());
    if (result == nullptr) {
        Debugger::Error("HMAC-SHA256 failed", SharedSystems::CORE);
        return {};
    }
    return Base64::Encode(std::string_view(reinterpret_cast<const char*>(mac), length));
}

}  // namespace ZBCore::Utils
