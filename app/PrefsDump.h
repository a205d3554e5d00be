#pragma once

#include <ostream>

namespace App {

// Writes every saved preference as one JSON object per line:
// {"key":…,"type":"int|float|string","value":…}
void DumpPrefs(std::ostream& out);

}  // namespace App
