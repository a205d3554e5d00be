#include "platform/device/CrashReporter.h"

#include "platform/device/Log.h"

namespace Platform {

namespace {
std::vector<CrashReporter::Entry>& Kept() {
    static std::vector<CrashReporter::Entry> entries;
    return entries;
}
// The stand-in keeps the most recent ones only, as the real reporter's breadcrumb ring does.
constexpr std::size_t MAX_ENTRIES = 200;
}  // namespace

void CrashReporter::Log(std::string_view line) {
    Platform::Log::Info("CrashReporter", "{}", line);
    if (Kept().size() >= MAX_ENTRIES) Kept().erase(Kept().begin());
    Kept().push_back({false, std::string(line)});
}

void CrashReporter::LogException(std::string_view message) {
    Platform::Log::Warning("CrashReporter", "exception: {}", message);
    if (Kept().size() >= MAX_ENTRIES) Kept().erase(Kept().begin());
    Kept().push_back({true, std::string(message)});
}

const std::vector<CrashReporter::Entry>& CrashReporter::Entries() {
    return Kept();
}

void CrashReporter::Reset() {
    Kept().clear();
}

}  // namespace Platform
