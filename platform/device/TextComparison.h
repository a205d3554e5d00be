#pragma once

#include "platform/device/CultureInfo.h"

#include <string_view>

namespace Platform {

// Culture-aware ordering of texts as people read them (names in a ranking,
// sorted lists), not by their bytes. Texts are compared in three passes: the
// letters themselves, ignoring accents and case ("resume" and "Résumé" tie
// here, and "apple" comes before "Banana"); then accents ("resume" before
// "résumé"); then case, lower before upper ("ann" before "Ann"). Spaces and
// punctuation come before digits, digits before letters, letters before other
// scripts; letters of the Latin-1 and Latin Extended-A ranges count as their
// base letter with an accent ("ß" as "ss", "æ" as "ae", "þ" after "z"), other
// scripts by code point. Texts equal in every pass are ordered by their bytes,
// so only identical texts compare equal.
//
// Every culture of the device's table follows this shared order; no culture
// tailors it yet. Malformed UTF-8 bytes compare as U+FFFD.
class TextComparison {
public:
    TextComparison() = delete;

    // Negative when `a` comes first, positive when `b` does, 0 when identical.
    static int Compare(std::string_view a, std::string_view b, const CultureInfo& culture);
    // In the device's current culture.
    static int Compare(std::string_view a, std::string_view b);
};

}  // namespace Platform
