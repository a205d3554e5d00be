// The special offers' pictures: unsigned GETs of the content folder's "offer-images" files,
// and nothing outside that folder.

#include "PackagedPaths.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>

namespace BackendTest {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparison with a response body. A file that cannot be
// opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first, which the "nested" picture relies on, and replaces a file
// that already exists.
void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A copy of the shipped content, with a secret beside the pictures' folder and a link in it
// that points at the secret.
class OfferImagesTest : public ServiceFixture {
protected:
    // The base fixture comes up first, then the content copy is filled, and only then is the
    // service restarted on it. The secret lies one level above the content folder, so two above
    // "offer-images". The folder named "folder.png" has a picture's extension without being a
    // file.
    void SetUp() override {
        ServiceFixture::SetUp();
        m_content = m_dir.Path() / "content";
        fs::copy(POLICE_BACKEND_CONTENT_DIR, m_content, fs::copy_options::recursive);
        WriteAll(m_content / "offer-images" / "nested" / "b.jpg", "\xff\xd8\xff jpeg bytes");
        WriteAll(m_content / "offer-images" / "notes.txt", "not a picture");
        fs::create_directories(m_content / "offer-images" / "folder.png");
        WriteAll(m_dir.Path() / "secret.png", "secret");
        fs::create_symlink(m_dir.Path() / "secret.png", m_content / "offer-images" / "link.png");
        Backend::ServiceOptions options = BaseOptions();
        options.contentDir = m_content;
        Restart(options);
    }

    // The path is appended directly to the base URL, so callers pass it without a leading slash.
    HttpResult Get(const std::string& path) {
        return Http::Request("GET", m_service.BaseUrl() + path);
    }

    TempDir m_dir;
    fs::path m_content;
};

TEST_F(OfferImagesTest, ThePackagedPictureIsServedAsAPng) {
    const HttpResult result = Get("offer-images/patrol-bonus.png");
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.body,
              ReadAll(fs::path(POLICE_BACKEND_CONTENT_DIR) / "offer-images" / "patrol-bonus.png"));
    // The request is repeated over a raw socket so that the response headers can be searched as
    // text.
    const std::string raw = Http::Raw(m_service.Port(),
                                      "GET /offer-images/patrol-bonus.png HTTP/1.1\r\n"
                                      "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_NE(raw.find("Content-Type: image/png"), std::string::npos) << raw.substr(0, 300);
    EXPECT_EQ(raw.find("application/json"), std::string::npos);
}

TEST_F(OfferImagesTest, AJpegInASubfolderIsServed) {
    const HttpResult result = Get("offer-images/nested/b.jpg");
    ASSERT_EQ(result.status, 200);
    // The space after the last \xff also ends that hex escape; a hex digit there would be read as
    // part of it.
    EXPECT_EQ(result.body, "\xff\xd8\xff jpeg bytes");
}

struct RefusedCase {
    const char* name;
    const char* path;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameters are mixed into the existing fixture, so each path runs against its own fresh content
// copy and restarted service.
class RefusedPathTest : public OfferImagesTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPathTest, Is404) {
    const HttpResult result = Get(GetParam().path);
    EXPECT_EQ(result.status, 404) << result.body;
    // Both searches cover the file names as well as the contents, so an error body that repeated
    // the requested path would fail here too.
    EXPECT_EQ(result.body.find("secret"), std::string::npos);
    EXPECT_EQ(result.body.find("products"), std::string::npos);
}

// %2e is "." and %5c is a backslash, so these paths climb only once decoded:
// "offer-images/%2e%2e/products.json" becomes products.json in the content folder, and two such
// steps reach secret.png. The link case has no ".." at all and is caught only if the link's target
// is considered.
INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedPathTest,
    ::testing::Values(RefusedCase{"Missing", "offer-images/none.png"},
                      RefusedCase{"NotAPicture", "offer-images/notes.txt"},
                      RefusedCase{"TheFolderItself", "offer-images/"},
                      RefusedCase{"EncodedParent", "offer-images/%2e%2e/products.json"},
                      RefusedCase{"EncodedParentToTheSecret",
                                  "offer-images/%2e%2e/%2e%2e/secret.png"},
                      RefusedCase{"EncodedBackslash", "offer-images/..%5c..%5csecret.png"},
                      RefusedCase{"LinkOutOfTheFolder", "offer-images/link.png"},
                      RefusedCase{"AFolderAsAPicture", "offer-images/folder.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// The picture exists and is served to GET, so the 405 is about the method, not the path.
TEST_F(OfferImagesTest, OnlyGetIsAnswered) {
    EXPECT_EQ(
        Http::Request("POST", m_service.BaseUrl() + "offer-images/patrol-bonus.png", "{}").status,
        405);
}

}  // namespace
}  // namespace BackendTest
