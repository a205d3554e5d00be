/*
 * Checks which request paths StageFiles answers with a file and which it refuses, against real
 * folders made in a temporary directory. A table of paths runs through one parameterized test,
 * whose fixture builds the same tree anew for each case. Separate tests cover the method check, a
 * file replaced after it was opened, and a folder with its own prefix, limit and types. The calls
 * are filled in by hand and passed straight to StageFiles, without starting a service.
 */
#include "backend/StageFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using Backend::HttpCall;
using Backend::StageFiles;

// What a file answer sends, read from its descriptor.
std::string FileText(const Backend::HttpAnswer& answer) {
    // An answer without a file gives an empty text, the same as an empty file; tests that care
    // check the status or the pointer as well.
    if (!answer.file) return {};
    std::string text(answer.file->Size(), '\0');
    // pread takes its own offset and leaves the descriptor's position alone, so the same answer
    // can be read more than once. The text is then cut to what was really read, or to nothing on
    // an error.
    const ssize_t got = ::pread(answer.file->Fd(), text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

// One request and its expected status. `path` and `target` are kept apart because decoding hides
// differences that the refusal may depend on.
struct FileCase {
    const char* name;
    std::string path;    // decoded, as the server hands it over
    std::string target;  // as sent; empty: the same as the path
    int status;
};

// googletest finds this by argument-dependent lookup and shows the name when a case fails, instead
// of the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

// A content folder with files, a hidden one, a link to a file and to a folder, an outside
// file, a folder and a file over the limit.
class StageFilesTest : public ::testing::TestWithParam<FileCase> {
protected:
    // The tree differs from a served file in one respect at a time, so that a 404 points to one
    // rule: a leading dot, a link, a place outside `files`, or one byte too many. The links lead
    // to files that exist, so a 404 for them cannot come from a missing target.
    void SetUp() override {
        const fs::path files = m_dir.Path() / "files";
        fs::create_directories(files / "game");
        Write(files / "game" / "banner.png", "PNG");
        Write(files / "game" / ".hidden.png", "hidden");
        Write(files / ".secret", "secret");
        Write(m_dir.Path() / "settings.json", "{}");
        fs::create_symlink(files / "game" / "banner.png", files / "link.png");
        fs::create_symlink(files / "game", files / "linked");
        fs::create_symlink(m_dir.Path() / "settings.json", files / "game" / "out.json");
        Write(files / "big.mp4", "x");
        // resize_file extends the file without writing its content, so the two big files are cheap
        // to make. They sit on both sides of the limit: exactly MAX_FILE_BYTES is served, one byte
        // more is not.
        fs::resize_file(files / "big.mp4", StageFiles::MAX_FILE_BYTES + 1);
        Write(files / "edge.mp4", "x");
        fs::resize_file(files / "edge.mp4", StageFiles::MAX_FILE_BYTES);
    }
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    TestSupport::TempDir m_dir{"stage-files"};
};

TEST_P(StageFilesTest, Answer) {
    const auto& c = GetParam();
    HttpCall call;
    call.method = "GET";
    call.path = c.path;
    call.target = c.target.empty() ? c.path : c.target;
    const auto answer = StageFiles(m_dir.Path() / "files").Serve(call);
    EXPECT_EQ(answer.status, c.status);
    // The file pointer must be set exactly when the status is 200, so a refusal cannot carry an
    // open file along.
    EXPECT_EQ(answer.file != nullptr, c.status == 200);
    // Both the plain request and the one with a query reach this check. The encoded slash has the
    // same path but expects 404, which the status condition leaves out.
    if (c.status == 200 && c.path == "/files/game/banner.png") {
        EXPECT_EQ(FileText(answer), "PNG");
        ASSERT_EQ(answer.headers.size(), 1u);
        EXPECT_EQ(answer.headers[0].second, "image/png");
    }
}

// An empty target repeats the path. Where both are given, they show what decoding hides:
// "/files/game%2Fbanner.png" decodes to the path of the regular file, which is served, so just the
// target can tell the two apart. The query case is the opposite: its target differs as well, yet
// the file must be served.
INSTANTIATE_TEST_SUITE_P(
    Paths, StageFilesTest,
    ::testing::Values(
        FileCase{"RegularFile", "/files/game/banner.png", "", 200},
        FileCase{"QueryIsIgnored", "/files/game/banner.png", "/files/game/banner.png?v=2", 200},
        FileCase{"AtTheLimit", "/files/edge.mp4", "", 200},
        FileCase{"OverTheLimit", "/files/big.mp4", "", 404},
        FileCase{"Missing", "/files/game/none.png", "", 404},
        FileCase{"Folder", "/files/game", "", 404},
        FileCase{"NothingAfterTheRoot", "/files/", "", 404},
        FileCase{"DotDot", "/files/game/../../settings.json", "", 404},
        FileCase{"EncodedDotDot", "/files/../settings.json", "/files/%2e%2e/settings.json", 404},
        FileCase{"EncodedDotDotUpperCase", "/files/../settings.json", "/files/%2E%2E/settings.json",
                 404},
        FileCase{"EncodedSlash", "/files/game/banner.png", "/files/game%2Fbanner.png", 404},
        FileCase{"Absolute", "/files//etc/passwd", "", 404},
        FileCase{"HiddenFile", "/files/.secret", "", 404},
        FileCase{"HiddenInAFolder", "/files/game/.hidden.png", "", 404},
        FileCase{"LinkToAFile", "/files/link.png", "", 404},
        FileCase{"LinkToAFolder", "/files/linked/banner.png", "", 404},
        FileCase{"LinkOutside", "/files/game/out.json", "", 404},
        FileCase{"Backslash", "/files/game\\banner.png", "", 404},
        FileCase{"ControlCharacter", "/files/game/\x01.png", "", 404}));

TEST(StageFilesCallTest, OnlyTheFilesFolderAndGetAreServed) {
    HttpCall call;
    call.method = "GET";
    // Shares the letters of "/files" but not the slash after it, so a plain prefix test without
    // the slash would wrongly accept it.
    call.path = "/filesX/a.png";
    EXPECT_FALSE(StageFiles::IsFilesCall(call));
    call.path = "/files/a/b.png";
    EXPECT_TRUE(StageFiles::IsFilesCall(call));
    // The endpoint name drops the leading slash and the file name, leaving the folder.
    EXPECT_EQ(StageFiles::FolderEndpoint(call), "files/a");
    call.method = "POST";
    // The root plays no part here: the method alone has to lead to 405, with the allowed ones
    // named in the header.
    const Backend::HttpAnswer refused = StageFiles("/nowhere").Serve(call);
    EXPECT_EQ(refused.status, 405);
    ASSERT_EQ(refused.headers.size(), 1u);
    EXPECT_EQ(refused.headers[0], (std::pair<std::string, std::string>("Allow", "GET, HEAD")));
}

// The file sent is the one opened: replaced on the disk after it was checked, it is not
// taken for another file.
TEST(StageFilesCallTest, AFileIsSentFromWhatWasOpened) {
    TestSupport::TempDir dir{"stage-open"};
    fs::create_directories(dir.Path() / "files");
    std::ofstream(dir.Path() / "files" / "a.png", std::ios::binary) << "first";
    HttpCall call;
    call.method = "GET";
    call.path = call.target = "/files/a.png";
    const Backend::HttpAnswer answer = StageFiles(dir.Path() / "files").Serve(call);
    ASSERT_EQ(answer.status, 200);
    // On a POSIX system a removed file lives on while a descriptor holds it, so the new a.png is a
    // different file under the same name. The texts differ in length too, 5 bytes against 7, so a
    // mix of old size and new content would show.
    fs::remove(dir.Path() / "files" / "a.png");
    std::ofstream(dir.Path() / "files" / "a.png", std::ios::binary) << "second!";
    EXPECT_EQ(FileText(answer), "first");
    const Backend::HttpAnswer again = StageFiles(dir.Path() / "files").Serve(call);
    EXPECT_EQ(FileText(again), "second!");
    // The first answer still holds its file here, so both files exist while their identities are
    // compared.
    EXPECT_NE(again.file->Identity(), answer.file->Identity());
}

// A folder of its own: its prefix, size limit and types, and its own 404 message.
TEST(StageFilesFolderTest, ServesOnlyItsTypesUpToItsLimit) {
    TestSupport::TempDir dir{"stage-folder"};
    const fs::path root = dir.Path() / "pictures";
    fs::create_directories(root);
    std::ofstream(root / "small.png", std::ios::binary) << "PNG";
    std::ofstream(root / "photo.JPG", std::ios::binary) << "JPG";
    std::ofstream(root / "large.png", std::ios::binary) << "PNG PNG";
    std::ofstream(root / "notes.txt", std::ios::binary) << "txt";
    StageFiles::Folder folder;
    folder.root = root;
    folder.prefix = "/pictures/";
    // With a limit of 4, "PNG" (3 bytes) fits and "PNG PNG" (7 bytes) does not. notes.txt also has
    // 3 bytes, so its type is what gets it refused.
    folder.maxFileBytes = 4;
    folder.types = {"image/png", "image/jpeg"};
    folder.missing = "no such picture";
    const StageFiles pictures(folder);

    struct Case {
        const char* path;
        int status;
        const char* type;
    };
    // photo.JPG shows that the extension is matched whatever its case. A null type marks a
    // refusal, for which the loop looks for the folder's own message instead of a header.
    const Case cases[] = {
        {"/pictures/small.png", 200, "image/png"},
        {"/pictures/photo.JPG", 200, "image/jpeg"},
        {"/pictures/large.png", 404, nullptr},
        {"/pictures/notes.txt", 404, nullptr},
        {"/pictures/%2e%2e/pictures/small.png", 404, nullptr},
        {"/files/small.png", 404, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpCall call;
        call.method = "GET";
        call.path = c.path;
        call.target = c.path;
        const auto answer = pictures.Serve(call);
        EXPECT_EQ(answer.status, c.status);
        if (c.type != nullptr) {
            // A fatal check, because headers[0] would be out of range on an empty list.
            ASSERT_EQ(answer.headers.size(), 1u);
            EXPECT_EQ(answer.headers[0].second, c.type);
        } else {
            EXPECT_NE(answer.body.find("no such picture"), std::string::npos) << answer.body;
        }
    }
}

}  // namespace
