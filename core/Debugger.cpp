#include "core/Debugger.h"

#include "platform/device/Log.h"

namespace ZBCore {

namespace {
std::string_view CategoryName(int category) {
    return category < 0 ? std::string_view("DEFAULT") : std::string_view(SharedSystems::Name(category));
}
}  // namespace

void Debugger::Log(std::string_view message, int category, Colour) {
    Platform::Log::Write(Platform::LogLevel::Info, CategoryName(category), message);
}

void Debugger::Warning(std::string_view message, int category) {
    Platform::Log::Write(Platform::LogLevel::Warning, CategoryName(category), message);
}

void Debugger::Error(std::string_view message, int category) {
    Platform::Log::Write(Platform::LogLevel::Error, CategoryName(category), message);
}

}  // namespace ZBCore
