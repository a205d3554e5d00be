#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZBCore::Utils {

// Whole text files (debug settings, test results, exported texts).
class FileUtils {
public:
    // The text of `sFileName`, or of `sFileName` + ".txt" when the first does not exist; a
    // byte-order mark picks the encoding. Nothing when neither exists or reading fails.
    static std::optional<std::string> ReadTextFile(std::string_view sFileName);

    // Replaces the file `sFileName` in the folder `sFilePath` (made, with its parents, when
    // missing) with the text, UTF-8 without a byte-order mark; a reader sees the old file or
    // the new one, never a part. False, with a log line, when it could not be written.
    static bool CreateWriteTextFile(std::string_view sFilePath, std::string_view sFileName,
                                    std::string_view sTextContents);
    // The decimal text of the number as the whole content.
    static bool CreateWriteTextFile(std::string_view sFilePath, std::string_view sFileName,
                                    std::int64_t number);
};

}  // namespace ZBCore::Utils
