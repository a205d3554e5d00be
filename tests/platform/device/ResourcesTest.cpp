/*
 * Checks how packaged files are found, listed and loaded below a resources root, and how large a
 * file of a given kind may be. Resources keeps its root in static state, so the fixture sets it to
 * a folder of fixture files before a test and clears it afterwards. The resolve cases feed one
 * path at a time through Resolve, and the later tests go through the loaders and List, which take
 * the same kind of relative path. The cap test needs files of exact sizes, so it builds its own
 * temporary root instead of using the fixture.
 */
#include "platform/device/Resources.h"

#include "PackagedPaths.h"
#include "platform/device/FileCaps.h"
#include "tests/platform/device/DeviceTestSupport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace DeviceTest;
using Platform::LogCapture;
using Platform::Resources;

const fs::path FIXTURES = fs::path(POLICE_TEST_FIXTURES_DIR) / "platform" / "device";
const fs::path ROOT = FIXTURES / "resources";

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Resources::SetRoot(ROOT);
    }
    void TearDown() override {
        Resources::Reset();
        Platform::Log::Reset();
    }
};

struct ResolveCase {
    const char* name;
    // A std::string and not a C string, because two of the cases hold a NUL byte in the middle and
    // must reach Resolve at full length.
    std::string path;
    const char* expected;  // relative to the resources root; nullptr: must not resolve
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResolveCase; failures then show the case name.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class ResourcesResolve : public ResourcesTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResourcesResolve, FindsTheFileOrNothing) {
    const auto& c = GetParam();
    auto found = Resources::Resolve(c.path);
    if (c.expected == nullptr) {
        // GoogleTest evaluates the streamed message only when the check fails, so the empty
        // optional is not dereferenced on the passing path.
        EXPECT_FALSE(found.has_value()) << "resolved to " << found->string();
    } else {
        ASSERT_TRUE(found.has_value());
        // Both sides are brought to canonical form, so links or redundant segments in the fixture
        // path cannot make two names of one file differ.
        EXPECT_EQ(fs::weakly_canonical(*found), fs::weakly_canonical(ROOT / c.expected));
    }
}

// The cases run from an exact path, through left-out extensions and other letter cases, to paths
// that must give nothing. Prefabs/PopUps and Prefabs/Popups are two folders that differ only in
// case, so a search must go on to the second when the first lacks the file. A ".." segment is
// refused wherever it leads: Configs/../Configs/Notes would end at an existing file and still
// finds nothing. The explicit lengths 22 and 11 keep the text after the NUL. The names become test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResourcesResolve,
    ::testing::Values(
        ResolveCase{"Exact", "Configs/Config.json", "Configs/Config.json"},
        ResolveCase{"ExtensionLeftOut", "Configs/Config", "Configs/Config.json"},
        ResolveCase{"TextExtension", "Configs/Notes", "Configs/Notes.txt"},
        ResolveCase{"BytesExtension", "Data/Blob", "Data/Blob.bytes"},
        ResolveCase{"FolderCaseDiffers", "Prefabs/Popups/PopUpSettings",
                    "Prefabs/PopUps/PopUpSettings.json"},
        ResolveCase{"OtherFolderOfTheSameName", "Prefabs/PopUps/Legacy",
                    "Prefabs/Popups/Legacy.json"},
        ResolveCase{"EverySegmentCaseDiffers", "PREFABS/popups/popupsettings",
                    "Prefabs/PopUps/PopUpSettings.json"},
        ResolveCase{"ExtensionCaseDiffers", "Configs/Config.JSON", "Configs/Config.json"},
        ResolveCase{"Missing", "Configs/Nothing", nullptr},
        ResolveCase{"FolderIsNotAFile", "Prefabs/PopUps", nullptr},
        ResolveCase{"Empty", "", nullptr}, ResolveCase{"ParentOutOfRoot", "../outside", nullptr},
        ResolveCase{"ParentInTheMiddle", "Configs/../../outside", nullptr},
        ResolveCase{"ParentBackIntoRoot", "Configs/../Configs/Notes", nullptr},
        ResolveCase{"DotSegment", "./Configs/Notes", nullptr},
        ResolveCase{"Absolute", (FIXTURES / "outside.json").string(), nullptr},
        ResolveCase{"Backslash", "Configs\\Notes", nullptr},
        ResolveCase{"NulCutsTheName", std::string("Configs/Notes.txt\0.png", 22), nullptr},
        ResolveCase{"NulAfterParent", std::string("..\0/outside", 11), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, LoadsTextBytesAndJson) {
    EXPECT_EQ(Resources::LoadText("configs/notes"), "plain text\n");
    auto bytes = Resources::LoadBytes("Data/Blob");
    ASSERT_TRUE(bytes.has_value());
    // The zero byte near the end shows that the data is read by length: stopping at it would give
    // five bytes, not seven.
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'B', 'Y', 'T', 'E', 'S', 0, 1}));
    auto json = Resources::LoadJson("Prefabs/Popups/PopUpSettings");
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ((*json)["name"], "PopUpSettings");
    EXPECT_FALSE(Resources::LoadText("../outside").has_value());
}

TEST_F(ResourcesTest, DamagedJsonIsLoggedWithItsFile) {
    LogCapture log;
    EXPECT_FALSE(Resources::LoadJson("Configs/Broken").has_value());
    auto lines = log.Lines();
    // Exactly one line is expected, and it must name both the path as asked for and the file found
    // for it, here Configs/Broken and Broken.json.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Platform::LogLevel::Warning);
    EXPECT_NE(lines[0].message.find("Configs/Broken"), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find("Broken.json"), std::string::npos) << lines[0].message;

    // The capture still holds the warning from the damaged file, so a count that stays at 1 means
    // this call added nothing.
    EXPECT_FALSE(Resources::LoadJson("Configs/Missing").has_value());
    EXPECT_EQ(log.Lines().size(), 1u) << "a missing resource is the caller's to report";
}

TEST_F(ResourcesTest, ListsAFolderAtAnyDepthInEveryLetterCase) {
    using Paths = std::vector<std::string>;
    // Both spellings of the folder are listed, each file with its own spelling.
    EXPECT_EQ(Resources::List("prefabs/popups"),
              (Paths{"Prefabs/PopUps/PopUpSettings.json", "Prefabs/Popups/Legacy.json"}));
    // A trailing slash makes no difference to the folder that is meant.
    EXPECT_EQ(Resources::List("Prefabs"), Resources::List("prefabs/"));
    EXPECT_EQ(Resources::List("CONFIGS"),
              (Paths{"Configs/Broken.json", "Configs/Config.json", "Configs/Notes.txt"}));
    for (const std::string& path : Resources::List("")) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Resources::Exists(path)) << "each listed path loads as it stands";
    }
    // The six are three files in Configs, one in Data and one in each of the two popup folders.
    EXPECT_EQ(Resources::List("").size(), 6u);
    EXPECT_TRUE(Resources::List("Nothing").empty());
    EXPECT_TRUE(Resources::List("Configs/Notes.txt").empty()) << "a file is not a folder";
    EXPECT_TRUE(Resources::List("..").empty());
    EXPECT_TRUE(Resources::List("Configs/../..").empty());
    EXPECT_TRUE(Resources::List(FIXTURES.string()).empty());
}

// Each packaged file is held to the cap of its kind, found from its folder and extension in any
// letter case: one byte over is refused with a line naming the kind, the cap itself reads.
TEST(ResourcesCapTest, PackagedFilesAreHeldToTheCapOfTheirKind) {
    struct Case {
        const char* path;
        // Refers to the cap constant itself, so the sizes written below follow any change to it.
        const Platform::FileCap& cap;
    };
    const Case cases[] = {
        {"Levels/level_9.json", Platform::FileCaps::LEVEL},
        {"levels/Sub/level_10.json", Platform::FileCaps::LEVEL},
        {"Configs/Localisation/Localisation_xx.txt", Platform::FileCaps::LOCALISATION},
        {"Timelines/Level1Police/Stage1_Idle.json", Platform::FileCaps::TIMELINE},
        {"Meshes/Chase/Road.OBJ", Platform::FileCaps::MESH},
        {"Sprites/Badge.png", Platform::FileCaps::PICTURE},
        {"Configs/Other.json", Platform::FileCaps::PACKAGED_DATA},
    };
    TempDir root;
    Resources::SetRoot(root.Path());
    for (const Case& c : cases) {
        const fs::path file = root.Path() / c.path;
        fs::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before it is loaded. Binary mode keeps the size exactly at the cap.
        std::ofstream(file, std::ios::binary) << std::string(c.cap.maxBytes, ' ');
        ASSERT_TRUE(Resources::LoadText(c.path).has_value()) << c.path;
        // One appended byte takes the file from maxBytes to maxBytes + 1, the smallest size that
        // must be refused.
        std::ofstream(file, std::ios::binary | std::ios::app) << ' ';
        // Started only after the load at the cap, so the captured lines belong to the refusals.
        LogCapture log;
        EXPECT_FALSE(Resources::LoadText(c.path).has_value()) << c.path;
        EXPECT_FALSE(Resources::LoadBytes(c.path).has_value()) << c.path;
        EXPECT_FALSE(Resources::LoadJson(c.path).has_value()) << c.path;
        EXPECT_TRUE(log.Contains(fmt::format("is {} bytes, over the cap of {} bytes for a {}",
                                             c.cap.maxBytes + 1, c.cap.maxBytes, c.cap.kind)))
            << c.path;
        // Removed at once, so that the large files do not pile up in the temporary folder while
        // the other kinds are tried.
        fs::remove(file);
    }
    // This test has no fixture to clear the root, which would otherwise still name the temporary
    // folder.
    Resources::Reset();
}

}  // namespace
