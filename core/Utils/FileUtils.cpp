/*
 * Reads and writes whole text files through AtomicFile, reporting failure in the return value;
 * only the writing side logs it.
 */
#include "core/Utils/FileUtils.h"

#include "core/Debugger.h"
#include "core/Utils/Utf8.h"
#include "platform/device/AtomicFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace ZBCore::Utils {

namespace fs = std::filesystem;

std::optional<std::string> FileUtils::ReadTextFile(std::string_view sFileName) {
    fs::path path{std::string(sFileName)};
    std::error_code ec;
    // With an error code, exists answers false instead of throwing, so a path that cannot be
    // checked counts as missing.
    if (!fs::exists(path, ec)) {
        // The suffix is added to the full name, never swapped for an extension: notes.json is
        // retried as notes.json.txt.
        path = fs::path(std::string(sFileName) + ".txt");
        if (!fs::exists(path, ec)) return std::nullopt;
    }
    const auto bytes = Platform::AtomicFile::ReadBytes(path);
    if (!bytes) return std::nullopt;
    return Utf8::FromBytesWithBom(*bytes);
}

bool FileUtils::CreateWriteTextFile(std::string_view sFilePath, std::string_view sFileName,
                                    std::string_view sTextContents) {
    const fs::path folder{std::string(sFilePath)};
    const fs::path path = folder / fs::path(std::string(sFileName));
    std::error_code ec;
    // A folder that already exists is not an error and leaves ec clear.
    fs::create_directories(folder, ec);
    if (ec) {
        Debugger::Error(
            fmt::format("Could not create the folder {}: {}", folder.string(), ec.message()),
            SharedSystems::CORE);
        return false;
    }
    if (!Platform::AtomicFile::Write(path, sTextContents)) {
        Debugger::Error(fmt::format("Could not write {}", path.string()), SharedSystems::CORE);
        return false;
    }
    return true;
}

bool FileUtils::CreateWriteTextFile(std::string_view sFilePath, std::string_view sFileName,
                                    std::int64_t number) {
    // The temporary string lives until the call returns, so the view stays valid throughout the
    // write.
    return CreateWriteTextFile(sFilePath, sFileName, std::string_view(std::to_string(number)));
}

}  // namespace ZBCore::Utils
