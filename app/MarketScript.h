#pragma once

#include "platform/engine/Host.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// Store changes played by frame through the store access, for end-to-end runs of the
// journal (`police --market-script FILE`). One command a line, '#' starts a comment:
//
//   FRAME bank CODE AMOUNT [DESCRIPTION]   a balance change (the description may have spaces)
//   FRAME item CODE COUNT                  an item count change
//   FRAME buy PRODUCT                      buys the catalogue's product with soft currency
//                                          (its cost and its items in one step); until the
//                                          catalogue holds it, this line and the ones after
//                                          it wait (logged once)
//   FRAME print                            one line "market: {...}" on the output: the
//                                          balances and counts of the codes the script names
//                                          (with the cost currency and items of the products
//                                          it buys) and the journal's waiting records
//
// A run that is stopped and started again on the same saves goes on where the last one
// stopped: how many changes were made is saved with the change itself (the journal saves
// both in one step), so no change is made twice and none is lost. Prints run in every run.
// A line that cannot be read is logged with its number and skipped.
class MarketScript final : public Engine::HostEventSource {
public:
    // The preference holding how many change lines are done.
    static constexpr const char* DONE_KEY = "market_script_changes_done";

    struct Line {
        enum class Kind { Bank, Item, Buy, Print };
        std::int64_t frame = 0;
        Kind kind = Kind::Print;
        std::string code;
        std::int32_t amount = 0;
        std::string description;
        int lineNumber = 0;
    };

    static MarketScript Parse(std::string_view text, std::string_view origin = "market script");
    // Nothing (logged) when the file cannot be read.
    static std::optional<MarketScript> Load(const std::filesystem::path& path);

    // Where print lines go (standard output unless set).
    void SetOutput(std::ostream* out) { m_out = out; }
    // Plays every line of a frame up to `frame`, once the store is there.
    void Pump(std::int64_t frame) override;

    const std::vector<Line>& lines() const { return m_lines; }
    int skippedLines() const { return m_skipped; }
    bool finished() const { return m_next >= m_lines.size(); }

    // The print line's JSON (without "market: ").
    std::string Report() const;

private:
    std::vector<Line> m_lines;
    std::set<std::string> m_currencies;
    std::set<std::string> m_items;
    std::set<std::string> m_products;
    std::size_t m_next = 0;
    int m_skipped = 0;
    bool m_resumed = false;
    bool m_waitingSaid = false;
    int m_changesSeen = 0;
    std::ostream* m_out = nullptr;
};

}  // namespace App
