#pragma once

#include <filesystem>
#include <ostream>

namespace App {

struct PrefsDumpOptions {
    // Print the values of secret keys (Platform::IsSecretPrefKey) as they are.
    bool showSecrets = false;
};

// The `police prefs` viewer: writes every preference saved in `storeFile` as
// one JSON object per line, {"key":…,"type":"int|float|string","value":…},
// secret values redacted unless asked. Read-only: it creates, changes and
// moves aside nothing; no store yet, or one it cannot read, is said on
// `messages`. Returns the exit code: 0, or 1 when the store is unreadable.
int DumpPrefs(const std::filesystem::path& storeFile, std::ostream& out, std::ostream& messages,
              const PrefsDumpOptions& options = {});

}  // namespace App
