#include "core/Utils/Crypto.h"

#include "core/Debugger.h"
#include "core/Utils/Base64.h"
#include "core/Utils/Utf8.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace ZBCore::Utils {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string Crypto::GetHMAC(std::string_view authCreationKey, std::string_view requestData) {
    // Both are almost always ASCII already: only other text is copied as its ASCII form.
    std::string keyCopy;
    std::string dataCopy;
    if (!IsAscii(authCreationKey)) {
        keyCopy = Utf8::ToAscii(authCreationKey);
        authCreationKey = keyCopy;
    }
    if (!IsAscii(requestData)) {
        dataCopy = Utf8::ToAscii(requestData);
        requestData = dataCopy;
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC wants a non-null key even when it is empty. The one-shot call keeps the digest it was
    // given: no look-up of the algorithm by name on every call, as a request is signed twice.
    static const unsigned char EMPTY_KEY = 0;
    const auto* keyBytes = authCreationKey.empty()
                               ? &EMPTY_KEY
                               : reinterpret_cast<const unsigned char*>(authCreationKey.data());
    const unsigned char* result =
        HMAC(EVP_sha256(), keyBytes, static_cast<int>(authCreationKey.size()),
             reinterpret_cast<const unsigned char*>(requestData.data()), requestData.size(), mac,
             &length);
    OPENSSL_cleanse(keyCopy.data(), keyCopy.size());
    if (result == nullptr) {
        Debugger::Error("HMAC-SHA256 failed", SharedSystems::CORE);
        return {};
    }
    return Base64::Encode(std::string_view(reinterpret_cast<const char*>(mac), length));
}

}  // namespace ZBCore::Utils
