/*
 * Checks how Paths picks the data and cache folders, from the environment or from SetDataDir, and
 * that asking for a folder also creates it. The fixture works on process-wide state, the
 * environment variables and the data folder held by Paths, so it saves and resets both around a
 * test. The parameterised cases cover the defaults; the plain tests cover an explicit folder, a
 * return to the defaults and folders that vanish or cannot be made.
 */
#include "platform/device/Paths.h"

#include "tests/platform/device/DeviceTestSupport.h"

#include <sys/stat.h>

#include <map>

namespace {

using namespace DeviceTest;
using Platform::Paths;

// Saves and restores the variables the defaults come from.
class PathsTest : public ::testing::Test {
protected:
    static constexpr const char* VARIABLES[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};

    // A variable that is not set gets no entry in m_saved. TearDown relies on that to tell "was
    // unset" from "was set but empty".
    void SetUp() override {
        for (const char* name : VARIABLES) {
            if (const char* value = std::getenv(name)) m_saved[name] = value;
        }
        Paths::Reset();
    }
    void TearDown() override {
        for (const char* name : VARIABLES) {
            auto it = m_saved.find(name);
            if (it == m_saved.end()) {
                ::unsetenv(name);
            } else {
                ::setenv(name, it->second.c_str(), 1);
            }
        }
        // Drops the folder a test chose, so later code does not keep pointing into m_dir, which
        // goes away with the fixture.
        Paths::Reset();
    }

    static void SetOrUnset(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    // Gives the permission bits without the file type. A failed stat gives 0, so a missing folder
    // fails the comparison with 0700 instead of passing unnoticed.
    static unsigned Mode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    TempDir m_dir;
    std::map<std::string, std::string> m_saved;
};

struct DefaultCase {
    const char* name;
    // "@x" is the absolute folder x inside the test folder; other values are
    // set as they are; nullopt unsets the variable.
    std::optional<std::string> dataHome;
    std::optional<std::string> cacheHome;
    std::string expectedData;  // relative to the test folder
    std::string expectedCache;
};

void PrintTo(const DefaultCase& c, std::ostream* os) {
    *os << c.name;
}

class PathsDefaults : public PathsTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(PathsDefaults, FollowTheXdgHomes) {
    const auto& c = GetParam();
    // "@data" becomes the folder data inside the test folder, for which the case expects
    // data/police. "relative/data" passes through unchanged, and the case expects the fallback
    // under HOME.
    auto resolve = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        if (!v || v->empty() || v->front() != '@') return v;
        return (m_dir.Path() / v->substr(1)).string();  // "@x": absolute, inside the test folder
    };
    ::setenv("HOME", (m_dir.Path() / "home").c_str(), 1);
    SetOrUnset("XDG_DATA_HOME", resolve(c.dataHome));
    SetOrUnset("XDG_CACHE_HOME", resolve(c.cacheHome));

    const fs::path data = Paths::PersistentDataPath();
    const fs::path cache = Paths::TemporaryCachePath();
    EXPECT_EQ(data, m_dir.Path() / c.expectedData);
    EXPECT_EQ(cache, m_dir.Path() / c.expectedCache);
    // Nothing here made these folders beforehand, so the two getters must have created them,
    // parents included.
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(cache), 0700u);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, PathsDefaults,
    ::testing::Values(DefaultCase{"XdgSet", "@data", "@cache", "data/police", "cache/police"},
                      DefaultCase{"XdgUnset", std::nullopt, std::nullopt,
                                  "home/.local/share/police", "home/.cache/police"},
                      DefaultCase{"XdgEmpty", "", "", "home/.local/share/police",
                                  "home/.cache/police"},
                      DefaultCase{"XdgRelativeIgnored", "relative/data", "relative/cache",
                                  "home/.local/share/police", "home/.cache/police"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathsTest, DataDirHoldsBothFolders) {
    for (const std::string& spelling :
         {(m_dir.Path() / "run").string(), (m_dir.Path() / "run").string() + "/"}) {
        SCOPED_TRACE(spelling);
        // As fs::path values "run/" and "run" differ, because a trailing slash adds an empty last
        // element. The comparison below therefore needs the slash to be dropped.
        Paths::SetDataDir(spelling);
        EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "run");
        EXPECT_EQ(Paths::TemporaryCachePath(), m_dir.Path() / "run" / "cache");
        EXPECT_TRUE(fs::is_directory(m_dir.Path() / "run" / "cache"));
    }
}

TEST_F(PathsTest, RelativeDataDirIsFixedWhenSet) {
    const fs::path before = fs::current_path();
    fs::current_path(m_dir.Path());
    Paths::SetDataDir("rel");
    // The working folder is put back before the path is first asked for, so "rel" can only land in
    // the test folder if SetDataDir made it absolute at once.
    fs::current_path(before);
    EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "rel");
    EXPECT_TRUE(fs::is_directory(m_dir.Path() / "rel"));
}

TEST_F(PathsTest, EmptyDataDirAndResetGoBackToDefaults) {
    ::setenv("XDG_DATA_HOME", (m_dir.Path() / "xdg").c_str(), 1);
    Paths::SetDataDir(m_dir.Path() / "run");
    EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "run");
    Paths::SetDataDir("");
    EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "xdg" / "police");
    Paths::SetDataDir(m_dir.Path() / "run");
    // Reset must undo SetDataDir just as the empty string did above, so the folder is set again
    // first.
    Paths::Reset();
    EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "xdg" / "police");
}

TEST_F(PathsTest, FolderRemovedDuringTheRunIsMadeAgain) {
    Paths::SetDataDir(m_dir.Path() / "run");
    fs::path cache = Paths::TemporaryCachePath();
    fs::remove_all(cache);
    EXPECT_EQ(Paths::TemporaryCachePath(), cache);
    EXPECT_TRUE(fs::is_directory(cache));
}

TEST_F(PathsTest, FolderThatCannotBeMadeIsLogged) {
    // A regular file used as a parent makes folder creation fail whatever the user's rights. The
    // getter still returns the path it was told to use and reports the failure in the log.
    WriteAll(m_dir.Path() / "file", "in the way");
    Paths::SetDataDir(m_dir.Path() / "file" / "run");
    Platform::LogCapture log;
    EXPECT_EQ(Paths::PersistentDataPath(), m_dir.Path() / "file" / "run");
    EXPECT_TRUE(log.Contains("cannot create folder"));
}

}  // namespace
