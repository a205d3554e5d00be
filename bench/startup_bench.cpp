// The whole start-up, in-process: from loading the opening scene to the end
// of its first frame, with every service of every layer constructed; and as whole processes,
// `police --frames 1` against the loader's floor.
#include "app/PoliceApp.h"
#include "core/Bootstrap.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class DataDir {
public:
    DataDir() {
        std::string pattern = (fs::temp_directory_path() / "police-startup-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~DataDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// A fresh process each time: empty engine, facade, preferences read anew.
void FreshProcess(const DataDir& dir, bool firstBoot) {
    Engine::HeadlessHost::Reset();
    ZBCore::Ziroduzi::Reset();
    Platform::Prefs::Reset();
    if (firstBoot) {
        std::error_code ec;
        fs::remove_all(dir.Path(), ec);
        fs::create_directories(dir.Path(), ec);
    }
    Platform::Paths::SetDataDir(dir.Path());
}

void Boot(benchmark::State& state, bool firstBoot) {
    Platform::Log::Reset();
    App::RegisterComponents();
    DataDir dir;
    Engine::HeadlessHost host;
    if (!firstBoot) {  // leave saved buckets behind for the later boots
        FreshProcess(dir, true);
        Engine::SceneManager::LoadScene("Boot");
        host.Step();
        host.Pause(true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshProcess(dir, firstBoot);
        state.ResumeTiming();
        Engine::SceneManager::LoadScene("Boot");
        host.Step();  // the scene loads, start-up runs, then the first frame
        benchmark::DoNotOptimize(ZBCore::Bootstrap::Instance());
    }
    if (!ZBCore::Ziroduzi::Haptics()) state.SkipWithError("start-up did not finish");
    FreshProcess(dir, false);
}

void StartUp_FirstBoot(benchmark::State& state) {
    Boot(state, true);
}
void StartUp_LaterBoot(benchmark::State& state) {
    Boot(state, false);
}

BENCHMARK(StartUp_FirstBoot)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(StartUp_LaterBoot)->Unit(benchmark::kMillisecond)->MinTime(0.5);

struct ProcessTimes {
    double wallMs = 0;
    double cpuMs = 0;  // user and system, its threads together
};

// Runs the program to its end, its output thrown away.
ProcessTimes RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    ProcessTimes times;
    times.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    times.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Whole processes in turn, each round one of each: `police --frames 1` on a used data folder
// (headless) against the floor, which loads the same shared libraries and does nothing else.
// The counters are the medians of the rounds; the ratios are the medians of each round's.
void ProcessVsFloor(benchmark::State& state, const std::vector<std::string>& extra) {
    DataDir dir;
    std::vector<std::string> police = {POLICE_BINARY, "--frames", "1", "--data-dir",
                                       dir.Path().string()};
    police.insert(police.end(), extra.begin(), extra.end());
    const std::vector<std::string> floor = {POLICE_STARTUP_FLOOR};
    std::vector<double> policeWall, floorWall, wallRatio, policeCpu, floorCpu, cpuRatio;
    try {
        RunProcess(police);  // the first boot makes the folder a used one
        RunProcess(police);
        RunProcess(floor);
        for (auto _ : state) {
            const ProcessTimes f = RunProcess(floor);
            const ProcessTimes p = RunProcess(police);
            floorWall.push_back(f.wallMs);
            policeWall.push_back(p.wallMs);
            wallRatio.push_back(p.wallMs / f.wallMs);
            floorCpu.push_back(f.cpuMs);
            policeCpu.push_back(p.cpuMs);
            if (f.cpuMs > 0) cpuRatio.push_back(p.cpuMs / f.cpuMs);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["police_ms"] = Median(policeWall);
    state.counters["floor_ms"] = Median(floorWall);
    state.counters["ratio"] = Median(wallRatio);
    state.counters["police_cpu_ms"] = Median(policeCpu);
    state.counters["floor_cpu_ms"] = Median(floorCpu);
    state.counters["cpu_ratio"] = Median(cpuRatio);
}

void StartUp_ProcessVsFloor(benchmark::State& state) {
    ProcessVsFloor(state, {});
}
void StartUp_OfflineProcessVsFloor(benchmark::State& state) {
    ProcessVsFloor(state, {"--backend", "off"});
}

BENCHMARK(StartUp_ProcessVsFloor)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(StartUp_OfflineProcessVsFloor)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
