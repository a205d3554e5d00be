/*
 * Wraps the OpenSSL calls for keyed and plain hashing, Base64, random text and comparison. The
 * methods hold no shared state except one HMAC context per thread, so threads need no lock between
 * them. A failing library call shows as an empty text, not as an exception, so callers have to
 * check for it.
 */
#include "backend/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

namespace Backend {

namespace {

// Two digits per byte, high half first: 0xaf gives "af".
std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(DIGITS[bytes[i] >> 4]);
        out.push_back(DIGITS[bytes[i] & 0x0f]);
    }
    return out;
}

struct MacContextFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// One HMAC-SHA256 context a thread, its algorithm looked up once: the one-shot HMAC() looks
// up both again on every call, under the library's global locks, which costs more than the
// MAC of a short text.
EVP_MAC_CTX* ThreadHmacSha256() {
    thread_local std::unique_ptr<EVP_MAC_CTX, MacContextFree> t_ctx = [] {
        std::unique_ptr<EVP_MAC_CTX, MacContextFree> ctx;
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (mac == nullptr) return ctx;
        ctx.reset(EVP_MAC_CTX_new(mac));
        EVP_MAC_free(mac);  // the context keeps its own reference
        // The parameter builder takes a pointer to writable text, hence a local array; length 0
        // makes it measure the text itself.
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (ctx && EVP_MAC_CTX_set_params(ctx.get(), params) != 1) ctx.reset();
        return ctx;
    }();
    // Null when the set-up failed. That is remembered for the thread, so its later MACs fail too.
    return t_ctx.get();
}

}  // namespace

std::string Crypto::HmacSha256Base64(std::string_view key, std::string_view message) {
    EVP_MAC_CTX* ctx = ThreadHmacSha256();
    unsigned char mac[EVP_MAX_MD_SIZE];
    std::size_t macLength = 0;
    // An empty key is still a key: the context wants a pointer to it all the same.
    static const unsigned char NO_KEY = 0;
    const auto* keyBytes =
        key.empty() ? &NO_KEY : reinterpret_cast<const unsigned char*>(key.data());
    // Init with a key starts a new MAC, which is what lets the context be reused. An empty result
    // means failure, since a real one is 32 bytes and so 44 Base64 characters.
    if (ctx == nullptr || EVP_MAC_init(ctx, keyBytes, key.size(), nullptr) != 1 ||
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        EVP_MAC_final(ctx, mac, &macLength, sizeof mac) != 1) {
        return {};
    }
    return Base64(std::string_view(reinterpret_cast<const char*>(mac), macLength));
}

std::string Crypto::Base64(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock writes at the end. 32 bytes need 4 * 11 + 1 = 45. The input's size must fit
    // in an int.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int written =
        EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()),
                       written > 0 ? static_cast<std::size_t>(written) : 0);
}

// A digest is 64 characters long, also for empty input; an empty text means the hash failed.
std::string Crypto::Sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    return Hex(digest, length);
}

std::string Crypto::RandomHex(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    std::string out = Hex(bytes.data(), bytes.size());
    // Wipes the raw random bytes, which may become a key, before the memory is freed.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return out;
}

bool Crypto::SecureEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Backend
