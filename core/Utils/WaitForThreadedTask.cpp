#include "core/Utils/WaitForThreadedTask.h"

#include "core/Debugger.h"

#include <exception>
#include <system_error>
#include <thread>

namespace ZBCore::Utils {

WaitForThreadedTask::WaitForThreadedTask(std::function<void()> task, ThreadPriority)
    : m_isRunning(std::make_shared<std::atomic<bool>>(true)) {
    auto run = [running = m_isRunning](const std::function<void()>& work) {
        try {
            if (work) work();
        } catch (const std::exception& e) {
            Debugger::Error(std::string("Threaded task failed: ") + e.what(), SharedSystems::CORE);
        } catch (...) {
            Debugger::Error("Threaded task failed", SharedSystems::CORE);
        }
        running->store(false, std::memory_order_release);
    };
    try {
        std::thread(run, task).detach();
    } catch (const std::system_error& e) {
        // No thread to be had: the work still has to happen, so it runs here.
        Debugger::Warning(std::string("No worker thread, running the task inline: ") + e.what(),
                          SharedSystems::CORE);
        run(task);
    }
}

}  // namespace ZBCore::Utils
