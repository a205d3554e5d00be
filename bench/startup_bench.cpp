// The whole start-up, in-process: from loading the opening scene to the end
// of its first frame, with every service of every layer constructed.
#include "app/PoliceApp.h"
#include "core/Bootstrap.h"
#include "core/Ziroduzi.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/SceneManager.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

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

}  // namespace
