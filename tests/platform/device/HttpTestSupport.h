/*
 * Gives client tests what they need to run against a server on the same machine. The certificate
 * object does all its work in its constructor, so once it exists the server can take the OpenSSL
 * objects and the client can read the PEM file. Requests move forward while the polling loop runs,
 * so a test starts one and then waits on a condition.
 */
#pragma once

#include "platform/device/HttpClient.h"
#include "support/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace DeviceTest {

// A self-signed P-256 certificate, its own CA, made in memory for one host
// address; kept as OpenSSL objects for the server and as a PEM file for the client.
class TestCertificate {
public:
    // The caller picks the PEM path and owns the file afterwards: the destructor frees the OpenSSL
    // objects and leaves the file in place.
    explicit TestCertificate(const std::filesystem::path& pemFile,
                             const char* subjectAltName = "IP:127.0.0.1")
        : m_pemFile(pemFile) {
        m_key = EVP_EC_gen("P-256");
        m_cert = X509_new();
        if (!m_key || !m_cert) throw std::runtime_error("no key or certificate");
        // The stored version counts from zero, so 2 means X.509 v3, the version that allows the
        // extensions added below.
        X509_set_version(m_cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(m_cert), 24 * 3600);
        X509_set_pubkey(m_cert, m_key);
        X509_NAME* name = X509_get_subject_name(m_cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("police test"), -1, -1,
                                   0);
        // Using the subject as issuer is what makes the certificate self-issued.
        X509_set_issuer_name(m_cert, name);
        AddExtension(NID_subject_alt_name, subjectAltName);
        AddExtension(NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(NID_key_usage, "critical,digitalSignature,keyCertSign");
        // The signature covers the fields and extensions set above, so signing has to come after
        // them.
        if (X509_sign(m_cert, m_key, EVP_sha256()) == 0) throw std::runtime_error("sign failed");

        FILE* out = std::fopen(pemFile.c_str(), "w");
        if (!out) throw std::runtime_error("cannot write the certificate");
        PEM_write_X509(out, m_cert);
        std::fclose(out);
    }
    ~TestCertificate() {
        X509_free(m_cert);
        EVP_PKEY_free(m_key);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* cert() const { return m_cert; }
    EVP_PKEY* key() const { return m_key; }
    const std::filesystem::path& pemFile() const { return m_pemFile; }

private:
    void AddExtension(int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Subject and issuer are the same certificate here, matching the self-signing.
        X509V3_set_ctx(&ctx, m_cert, m_cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext) throw std::runtime_error("bad extension");
        // X509_add_ext stores its own copy, so the local extension is freed here; -1 appends it.
        X509_add_ext(m_cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    std::filesystem::path m_pemFile;
    EVP_PKEY* m_key = nullptr;
    X509* m_cert = nullptr;
};

// Polls the client (as frames would) until `done` holds or 20 s pass.
inline bool PollUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first poll, so one that already holds returns true
    // without polling.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Platform::HttpClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A loopback port with nothing listening on it.
inline int ClosedPort() {
    // The port stays 0 in the zeroed address, so bind lets the kernel choose a free one and
    // getsockname reads it back.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace DeviceTest
