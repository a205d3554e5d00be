/*
 * Exercises text file reading and writing in the fixture's folder, then a wait object that runs a
 * task on another thread while a frame-driven routine awaits it. The threaded tests hold the task
 * at a Gate, step the headless host, and read the notes the routine pushed to tell in which frame
 * it resumed. The task ends off the main thread but the routine goes on inside a host step, so a
 * test without a frame wait opens the gate, polls until the task has ended, and then steps once
 * more.
 */
#include "core/Utils/FileUtils.h"
#include "core/Utils/WaitForThreadedTask.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/RoutineRunner.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace ZBCore::Utils;
namespace fs = std::filesystem;

class FileUtilsTest : public CoreTest::CoreFixture {
protected:
    // Binary mode keeps the bytes exactly as given, so a byte-order mark reaches the reader
    // untouched. The stream closes on return, so the content is flushed before the test reads the
    // file.
    static void WriteRaw(const fs::path& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The stream-buffer iterators copy raw bytes and skip no whitespace, as formatted extraction
    // would. A file that cannot be opened yields an empty string.
    static std::string ReadRaw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(FileUtilsTest, ReadsTheFileOrElseItsTxtNamesake) {
    const fs::path base = m_dir.Path() / "settings";
    // The three states are built up in order: neither file exists, then the .txt one alone, then
    // both, where the exact name wins.
    EXPECT_FALSE(FileUtils::ReadTextFile(base.string()).has_value());
    WriteRaw(base.string() + ".txt", "from txt");
    EXPECT_EQ(FileUtils::ReadTextFile(base.string()), "from txt");
    WriteRaw(base, "\xEF\xBB\xBFplain");  // the mark is dropped
    EXPECT_EQ(FileUtils::ReadTextFile(base.string()), "plain");
}

TEST_F(FileUtilsTest, WritesTheWholeFileMakingTheFolders) {
    const fs::path folder = m_dir.Path() / "a" / "b";
    ASSERT_TRUE(FileUtils::CreateWriteTextFile(folder.string(), "f.json", "first, longer"));
    // The second text has 5 bytes against 13, so a write that did not truncate would leave the
    // tail of the first one behind.
    ASSERT_TRUE(FileUtils::CreateWriteTextFile(folder.string(), "f.json", "caf\xC3\xA9"));
    EXPECT_EQ(ReadRaw(folder / "f.json"), "caf\xC3\xA9");  // replaced, no byte-order mark
    // The number is negative and too large for 32 bits, so a narrowing on its way to the text
    // would change the digits.
    ASSERT_TRUE(
        FileUtils::CreateWriteTextFile(folder.string(), "n.txt", std::int64_t{-1629448894865}));
    EXPECT_EQ(ReadRaw(folder / "n.txt"), "-1629448894865");
}

TEST_F(FileUtilsTest, FailureIsReportedAndLogged) {
    WriteRaw(m_dir.Path() / "file", "x");
    // The capture has to exist before the failing call, or the logged line would be missed.
    Platform::LogCapture log;
    // A folder that is a file cannot be made.
    EXPECT_FALSE(
        FileUtils::CreateWriteTextFile((m_dir.Path() / "file" / "sub").string(), "f", "y"));
    EXPECT_TRUE(log.Contains("Could not"));
}

// A task the test lets finish when it chooses.
class Gate {
public:
    // The flag changes under the mutex, so a waiter cannot test it, miss the notification and then
    // sleep for good. The gate never shuts again: a Wait after Open returns at once.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and a gate that was opened before the task got
        // here.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Polls without stepping frames, so no routine can resume meanwhile. There is no upper bound: a
// task held at a gate must have been let through before this is called.
void WaitUntilFinished(const WaitForThreadedTask& wait) {
    while (wait.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

using WaitForThreadedTaskTest = CoreTest::CoreFixture;

// The raw pointers refer to locals of the test, which must outlive both the routine and the task.
Engine::Routine AwaitTask(Gate* gate, int* result, std::vector<std::string>* notes,
                          std::shared_ptr<WaitForThreadedTask>* exposed) {
    // Shared ownership lets the test go on asking the wait object for its state after the routine
    // has ended and dropped its own reference.
    auto wait = std::make_shared<WaitForThreadedTask>([gate, result] {
        gate->Wait();
        *result = 42;
    });
    *exposed = wait;
    notes->push_back("started");
    // The worker writes the result before the wait ends, which is what makes reading it after this
    // line sound.
    co_await *wait;
    notes->push_back("resumed with " + std::to_string(*result));
}

TEST_F(WaitForThreadedTaskTest, RoutineGoesOnInTheFrameAfterTheTaskReturned) {
    Engine::HeadlessHost host;
    host.Step();
    Gate gate;
    int result = 0;
    std::vector<std::string> notes;
    std::shared_ptr<WaitForThreadedTask> wait;
    Engine::RoutineHandle handle =
        Engine::RoutineRunner::Run(AwaitTask(&gate, &result, &notes, &wait));
    // No step happened since Run, so this shows that the routine ran up to its first await inside
    // Run itself.
    ASSERT_EQ(notes, std::vector<std::string>{"started"});
    for (int i = 0; i < 5; ++i)
        host.Step();
    EXPECT_TRUE(wait->isRunning());
    EXPECT_TRUE(wait->keepWaiting());
    EXPECT_EQ(notes.size(), 1u);  // still waiting while the task runs

    gate.Open();
    // The task is over here but no frame has passed, which separates the end of the task from the
    // resumption checked below.
    WaitUntilFinished(*wait);
    EXPECT_EQ(notes.size(), 1u);  // frames resume routines, not the worker
    host.Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"started", "resumed with 42"}));
    EXPECT_FALSE(handle.IsRunning());
}

// A stepped run lets a frame wait for an awaited task: the result is taken in that frame,
// however fast frames go; a task that outlasts the wait only costs the frame the bound.
TEST_F(WaitForThreadedTaskTest, WithAFrameWaitTheAwaitingFrameHoldsForTheTaskUpToTheBound) {
    // The frame wait is static and would carry over into later tests. A destructor puts it back to
    // 0 even when an ASSERT leaves the test early.
    struct ResetWait {
        ~ResetWait() { WaitForThreadedTask::SetFrameWait(0); }
    } reset;
    Engine::HeadlessHost host;
    host.Step();
    Gate gate;
    int result = 0;
    std::vector<std::string> notes;
    std::shared_ptr<WaitForThreadedTask> wait;

    WaitForThreadedTask::SetFrameWait(0.02);
    Engine::RoutineRunner::Run(AwaitTask(&gate, &result, &notes, &wait));
    host.Step();  // the gate stays shut: the frame gives up after its bound
    EXPECT_EQ(notes, std::vector<std::string>{"started"});

    // This bound outlasts the opener's 20 ms sleep, so the next step can hold until the task is
    // through.
    WaitForThreadedTask::SetFrameWait(30);
    // Opening has to come from another thread because the main thread is blocked inside Step. The
    // lambda refers to the local gate, so the thread is joined before the gate goes out of scope.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Open();
    });
    host.Step();  // held until the task returned, then resumed in the same frame
    opener.join();
    EXPECT_EQ(notes, (std::vector<std::string>{"started", "resumed with 42"}));
}

TEST_F(WaitForThreadedTaskTest, ThrowingTaskIsLoggedAndStillEndsTheWait) {
    Platform::LogCapture log;
    // Nothing awaits this object and no host exists: construction alone starts the task. The
    // exception must be caught on the worker, since one escaping a thread would end the process.
    WaitForThreadedTask wait([] { throw std::runtime_error("boom"); });
    WaitUntilFinished(wait);
    EXPECT_FALSE(wait.keepWaiting());
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(WaitForThreadedTaskTest, StoppedRoutineLeavesTheTaskRunningSafely) {
    Engine::HeadlessHost host;
    host.Step();
    // Shared ownership, unlike the raw pointers of AwaitTask: the task's lambda keeps its own
    // references, so the gate and the flag live until the task is done with them, whatever becomes
    // of the routine.
    auto gate = std::make_shared<Gate>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    struct Waiter {
        static Engine::Routine Run(std::shared_ptr<Gate> gate,
                                   std::shared_ptr<std::atomic<bool>> done) {
            // Here the wait object is a local of the routine and lives no longer than the
            // routine's frame, while the task may still be held at the gate.
            WaitForThreadedTask wait([gate, done] {
                gate->Wait();
                done->store(true);
            });
            co_await wait;
        }
    };
    Engine::RoutineHandle handle = Engine::RoutineRunner::Run(Waiter::Run(gate, done));
    // The gate is still shut, so the routine is certain to be suspended at its await when it is
    // stopped.
    ASSERT_TRUE(Engine::RoutineRunner::Stop(handle));
    host.Step();
    gate->Open();
    // The wait object is out of the test's reach, so the flag set by the task itself tells when it
    // has ended.
    while (!done->load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A frame after the task's end gives a wrongly kept routine its chance to resume.
    host.Step();
    EXPECT_FALSE(handle.IsRunning());
}

}  // namespace
