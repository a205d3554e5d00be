/*
 * Checks that file writes either replace the target whole or leave it as it was, with no temporary
 * left beside it. The tests work in the fixture's folder and write through AtomicFile, then look
 * at contents, permission bits, folder entries and captured log lines. Several fork children, to
 * get process ids in a known state or to apply a limit that must not touch the test process
 * itself. The remaining ones cover rotation to a previous generation, clearing of stale
 * temporaries, failing targets and size caps on reads.
 */
#include "platform/device/AtomicFile.h"

#include "tests/platform/device/DeviceTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace {

using namespace DeviceTest;
using Platform::AtomicFile;
using Platform::LogCapture;

class AtomicFileTest : public DeviceFixture {
protected:
    // Anything but the target itself left in the folder is a leaked temporary.
    void ExpectOnlyTarget(const fs::path& target) {
        // Looks at the direct entries alone and does not recurse. An empty folder passes too, so
        // this finds leaks but does not prove that the target exists; tests check that by reading
        // it.
        for (const auto& entry : fs::directory_iterator(target.parent_path())) {
            EXPECT_EQ(entry.path(), target) << "left behind: " << entry.path();
        }
    }
};

TEST_F(AtomicFileTest, WritesReadsAndReplacesWholeFiles) {
    const fs::path file = m_dir.Path() / "data.bin";
    EXPECT_FALSE(AtomicFile::Read(file).has_value());

    // The length is given because the text holds a zero byte: built from the literal alone, the
    // string would end after the first letter.
    const std::string binary("a\0b\xff\n", 5);
    ASSERT_TRUE(AtomicFile::Write(file, binary));
    EXPECT_EQ(AtomicFile::Read(file), binary);

    // The sizes go from 5 bytes to 300000 and then to 0, so a write that reused the old file
    // without replacing all of it would leave a tail behind.
    const std::vector<std::uint8_t> longer(300000, 0x5a);
    ASSERT_TRUE(AtomicFile::Write(file, std::span<const std::uint8_t>(longer)));
    EXPECT_EQ(AtomicFile::ReadBytes(file), longer);

    ASSERT_TRUE(AtomicFile::Write(file, std::string_view()));
    auto empty = AtomicFile::Read(file);
    ASSERT_TRUE(empty.has_value()) << "an empty file reads as empty, not missing";
    EXPECT_TRUE(empty->empty());
    ExpectOnlyTarget(file);
}

TEST_F(AtomicFileTest, ReplacedSharedFileKeepsItsPermissions) {
    const fs::path file = m_dir.Path() / "shared.txt";
    ASSERT_TRUE(AtomicFile::Write(file, "one", AtomicFile::Mode::Shared));
    // The mode is set by hand between the writes, so that the second one has something distinct to
    // preserve.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(AtomicFile::Write(file, "two", AtomicFile::Mode::Shared));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // st_mode also holds the file type; the mask keeps the permission bits and the set-id and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(AtomicFile::Read(file), "two");
}

TEST_F(AtomicFileTest, OwnerOnlyFilesAre0600WhateverTheUmaskOrTheReplacedFileSay) {
    const fs::path fresh = m_dir.Path() / "fresh.bin";
    const fs::path loose = m_dir.Path() / "loose.bin";
    ASSERT_TRUE(AtomicFile::Write(loose, "old", AtomicFile::Mode::Shared));
    ASSERT_EQ(::chmod(loose.c_str(), 0666), 0);
    // A umask of 0 strips nothing, so 0600 has to come from the write itself. The mask belongs to
    // the whole process, so it is put back before the ASSERTs, which could leave the test early.
    const mode_t umask = ::umask(0);
    // Owner-only is what a write is unless it asks otherwise.
    const bool wroteFresh = AtomicFile::Write(fresh, "new");
    // Covers the other way to write, with empty contents, over a file that was 0666: the new file
    // must not take over the looser mode.
    const bool wroteLoose = AtomicFile::WriteKeepingPrevious(loose, m_dir.Path() / "loose.old",
                                                             std::span<const std::uint8_t>());
    ::umask(umask);
    ASSERT_TRUE(wroteFresh);
    ASSERT_TRUE(wroteLoose);
    for (const fs::path& file : {fresh, loose}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
    }
}

TEST_F(AtomicFileTest, OnlyTemporariesOfEndedProcessesAreRemoved) {
    // A process that has ended, and whose id nothing has taken since.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test process. Once the parent has waited for it, its id belongs to no
    // process.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string dead = std::to_string(ended);
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    // A process that runs now, under an id its temporary file's writer had before.
    const pid_t later = ::fork();
    ASSERT_GE(later, 0);
    if (later == 0) {
        ::pause();
        ::_exit(0);
    }
    // The id is that of a running child, so the id alone would say the writer is alive. Further
    // down the file is dated an hour back, before that child began, which shows that another
    // process wrote it.
    const std::string reused = ".cache.tmp-" + std::to_string(later) + "-4";
    // Killed and not yet reaped by its parent: its id still answers, but it writes no more.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) ::_exit(0);
    // WNOWAIT leaves the child unreaped, so it stays a zombie for the removal below. WNOHANG
    // returns at once, and si_pid stays 0 until the child has ended. The loop gives up after 2000
    // waits of a millisecond, about two seconds.
    for (int i = 0; i < 2000; ++i) {  // until it is a zombie
        siginfo_t info{};
        if (::waitid(P_PID, killed, &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
            info.si_pid == killed)
            break;
        ::usleep(1000);
    }
    const std::string unreaped = ".cache.tmp-" + std::to_string(killed) + "-5";

    // The pattern is a leading dot, a name, .tmp-, a process id, a dash and a counter. The
    // -journal and -wal files that SQLite puts beside a database go with their temporary.
    const std::vector<std::string> stale = {
        ".rovik_cache.dat.gz1.tmp-" + dead + "-0",
        ".prefs.sqlite3.tmp-" + dead + "-12",
        ".prefs.sqlite3.tmp-" + dead + "-12-journal",
        ".prefs.sqlite3.tmp-" + dead + "-12-wal",
    };
    // Each name breaks one part of the pattern or carries the id of a process that still runs.
    const std::vector<std::string> kept = {
        ".rovik_cache.dat.gz1.tmp-" + self + "-3",    // this process is writing it
        ".rovik_cache.dat.gz1.tmp-" + parent + "-1",  // so is a running one
        "rovik_cache.dat.gz1.tmp-" + dead + "-1",     // not a hidden temporary
        ".notes.tmp-" + dead,                         // no counter
        ".notes.tmp-" + dead + "-1-other",            // another file's name
        ".notes.tmp-x" + dead + "-1",
        "prefs.sqlite3",
    };
    for (const std::string& name : stale)
        ASSERT_TRUE(AtomicFile::Write(m_dir.Path() / name, "x"));
    for (const std::string& name : kept)
        ASSERT_TRUE(AtomicFile::Write(m_dir.Path() / name, "x"));
    fs::create_directories(m_dir.Path() / "sub");
    ASSERT_TRUE(AtomicFile::Write(m_dir.Path() / "sub" / (".a.tmp-" + dead + "-1"), "x"));
    ASSERT_TRUE(AtomicFile::Write(m_dir.Path() / reused, "x"));
    ASSERT_TRUE(AtomicFile::Write(m_dir.Path() / unreaped, "x"));
    // The first entry is the access time, the second the modification time.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_dir.Path() / reused).c_str(), anHourAgo, 0), 0);

    // Counted while one child still runs and the other is still a zombie. Both are cleaned up
    // before the checks, and doing so earlier would turn them into plain ended processes.
    const int removed = AtomicFile::RemoveStaleTemporaries(m_dir.Path());
    ::kill(later, SIGKILL);
    ::waitpid(later, nullptr, 0);
    ::waitpid(killed, nullptr, 0);
    // The four stale names plus the reused and the unreaped one make 6.
    EXPECT_EQ(removed, static_cast<int>(stale.size()) + 2);
    EXPECT_FALSE(fs::exists(m_dir.Path() / reused)) << "its writer ended long before";
    EXPECT_FALSE(fs::exists(m_dir.Path() / unreaped)) << "a writer that ended, not yet reaped";
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(m_dir.Path() / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(m_dir.Path() / name)) << name;
    EXPECT_TRUE(fs::exists(m_dir.Path() / "sub" / (".a.tmp-" + dead + "-1"))) << "folder only";
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(AtomicFile::RemoveStaleTemporaries(m_dir.Path() / "missing"), 0);
}

// The newest file moves to the previous name and the new contents take its place. After one, two
// and three, newest holds three, previous holds two, and one is gone.
TEST_F(AtomicFileTest, WriteKeepingPreviousRotatesOnlyOnceTheNewFileIsWritten) {
    const fs::path newest = m_dir.Path() / "cache.gz1";
    const fs::path previous = m_dir.Path() / "cache.gz2";
    const auto bytes = [](std::string_view text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    ASSERT_TRUE(AtomicFile::WriteKeepingPrevious(newest, previous, bytes("one")));
    EXPECT_EQ(AtomicFile::Read(newest), "one");
    EXPECT_FALSE(fs::exists(previous));
    ASSERT_TRUE(AtomicFile::WriteKeepingPrevious(newest, previous, bytes("two")));
    ASSERT_TRUE(AtomicFile::WriteKeepingPrevious(newest, previous, bytes("three")));
    EXPECT_EQ(AtomicFile::Read(newest), "three");
    EXPECT_EQ(AtomicFile::Read(previous), "two");

    // When the older generation cannot be replaced, nothing moves.
    fs::remove(previous);
    // A folder with something in it cannot be replaced by renaming a file over it, so the rotation
    // has to fail at that step.
    fs::create_directories(previous / "blocker");
    LogCapture log;
    EXPECT_FALSE(AtomicFile::WriteKeepingPrevious(newest, previous, bytes("four")));
    EXPECT_EQ(AtomicFile::Read(newest), "three");
    EXPECT_TRUE(log.Contains("cache.gz1"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir.Path()))
        ++files;
    // The two entries are cache.gz1 and the blocking cache.gz2 folder; a third would be the
    // unfinished new file.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

// The target depends on the fixture's folder, which is not known when the cases are listed, so
// each case holds a function that builds it. The lambdas capture nothing and so convert to plain
// function pointers.
struct FailureCase {
    const char* name;
    // Returns the target to write; the target may or may not exist.
    fs::path (*prepare)(const fs::path& dir);
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class AtomicFileFailure : public AtomicFileTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AtomicFileFailure, ReportsAndLogsAndLeavesTheFolderAsItWas) {
    const fs::path target = GetParam().prepare(m_dir.Path());
    // Read before the log capture starts, because reading a folder logs a line of its own.
    auto before = AtomicFile::Read(target);
    LogCapture log;
    EXPECT_FALSE(AtomicFile::Write(target, "new contents"));
    EXPECT_TRUE(log.Contains("cannot write")) << "no log line for the failure";
    EXPECT_EQ(AtomicFile::Read(target), before);
    // Listing a folder that does not exist would throw, so the missing-folder case skips this
    // check.
    if (fs::exists(target.parent_path())) ExpectOnlyTarget(target);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileFailure,
    ::testing::Values(FailureCase{"MissingFolder",
                                  [](const fs::path& dir) {
                                      return dir / "no-such-folder" / "file";
                                  }},
                      FailureCase{"TargetIsAFolder",
                                  [](const fs::path& dir) {
                                      // The inner folder keeps the target from being empty, so no
                                      // rename can put a file in its place.
                                      fs::create_directories(dir / "folder" / "inside");
                                      return dir / "folder";
                                  }},
                      FailureCase{"NoFileName", [](const fs::path& dir) { return dir / ""; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The disk refuses the new contents half-way (file size limit, as on a full
// disk): the old file must still be there, whole.
TEST_F(AtomicFileTest, WriteThatRunsOutOfSpaceLeavesOldContents) {
    const fs::path file = m_dir.Path() / "save.dat";
    const std::string old = "old contents that must survive";
    ASSERT_TRUE(AtomicFile::Write(file, old));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it would otherwise apply to every later write of the
    // test process. Ignoring SIGXFSZ makes an oversized write return an error; by default the
    // signal would kill the child.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        // 4096 bytes fit and 100000 do not, so the failure comes after part of the data could be
        // written.
        small.rlim_cur = 4096;
        // Exit codes tell the parent what happened: 10 if the limit could not be set, 11 if the
        // write claimed success, 0 if it was refused as expected.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(10);
        ::_exit(AtomicFile::Write(file, std::string(100000, 'x')) ? 11 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code means something only when the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(AtomicFile::Read(file), old);
    ExpectOnlyTarget(file);
}

TEST_F(AtomicFileTest, ReadingAFolderIsLoggedAndGivesNothing) {
    LogCapture log;
    EXPECT_FALSE(AtomicFile::Read(m_dir.Path() / "missing").has_value());
    // Must come before the folder is read, which does add a line.
    EXPECT_TRUE(log.Lines().empty()) << "a missing file is normal and not logged";
    EXPECT_FALSE(AtomicFile::Read(m_dir.Path()).has_value());
    EXPECT_TRUE(log.Contains("cannot read"));
}

// A file over its kind's cap is refused before it is read, and the line says which file, how
// large it is and the cap; a file at the cap reads whole. A file with no size of its own (a
// device, a pipe) is held to the cap as it comes.
TEST_F(AtomicFileTest, ReadsAreHeldToTheCapOfTheirKind) {
    const Platform::FileCap cap{"test list", 1000};
    const fs::path atCap = m_dir.Path() / "at-cap";
    const fs::path over = m_dir.Path() / "over";
    // The cap is passed to reads alone, so both files can be written. They sit on either side of
    // the limit: 1000 bytes is allowed, 1001 is one too many.
    ASSERT_TRUE(AtomicFile::Write(atCap, std::string(1000, 'a')));
    ASSERT_TRUE(AtomicFile::Write(over, std::string(1001, 'b')));

    LogCapture log;
    EXPECT_EQ(AtomicFile::Read(atCap, cap), std::string(1000, 'a'));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(AtomicFile::Read(over, cap).has_value());
    EXPECT_FALSE(AtomicFile::ReadBytes(over, cap).has_value());
    EXPECT_TRUE(log.Contains(over.string() + " is 1001 bytes, over the cap of 1000 bytes for a "
                                             "test list; not read"));

    // The first capture already holds a line with this text from the regular file, so a new one is
    // needed for the check to prove anything.
    LogCapture endless;
    // This device never ends, so the read has to stop by counting the bytes it has received.
    EXPECT_FALSE(AtomicFile::ReadBytes("/dev/zero", cap).has_value());
    EXPECT_TRUE(endless.Contains("over the cap of 1000 bytes for a test list"));
}

}  // namespace
