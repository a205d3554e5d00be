/*
 * Plays a script of store changes against the market by frame number and prints the store's state
 * as JSON. Parse turns the text into lines sorted by frame and gathers the codes they name; Load
 * feeds it from a file. Pump walks the lines with the cursor m_next and passes over changes done
 * in an earlier run by comparing its own count, m_changesSeen, with the one saved in the
 * preferences. Report, which print lines call, reads the gathered codes from the market and the
 * journal's indices from the preferences.
 */
#include "app/MarketScript.h"

#include "core/Ziroduzi/MarketAccess.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/device/Prefs.h"
#include "server/Requests/InventoryItem.h"
#include "server/Requests/ProductExtensions.h"
#include "services/market/MutationHistoryManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <sstream>

namespace App {

namespace {

// Splits at spaces and tabs, but word number `most` takes the rest of the line, inner blanks
// included: with 5, "10 bank gold 5 a gift" ends in "a gift". The views point into the caller's
// text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line, std::size_t most) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size()) break;
        if (words.size() + 1 == most) {
            std::size_t end = line.find_last_not_of(" \t\r");
            words.push_back(line.substr(at, end + 1 - at));
            break;
        }
        std::size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole text must be a number that fits T: "5x", "+5" and, for a 32-bit amount, 3000000000 all
// fail, while "-5" is read.
template <class T>
bool Number(std::string_view text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

MarketScript MarketScript::Parse(std::string_view text, std::string_view origin) {
    MarketScript script;
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // a file saved with CRLF
        std::string_view line = raw;
        // The cut comes before the split into words, so a '#' also ends the line inside a code or
        // a description.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        // The description of a bank line is the rest of the line.
        const auto words = Words(line, 5);
        Line parsed;
        parsed.lineNumber = number;
        // The word count is tested first because words[0] and words[1] are read next. Frame 0 and
        // negative frames are refused.
        bool ok = words.size() >= 2 && Number(words[0], parsed.frame) && parsed.frame >= 1;
        if (ok && words[1] == "print") {
            parsed.kind = Line::Kind::Print;
            ok = words.size() == 2;
        } else if (ok && words[1] == "buy") {
            parsed.kind = Line::Kind::Buy;
            ok = words.size() == 3;
            if (ok) parsed.code = std::string(words[2]);
        } else if (ok && (words[1] == "bank" || words[1] == "item")) {
            parsed.kind = words[1] == "bank" ? Line::Kind::Bank : Line::Kind::Item;
            // An item line with trailing text splits into 5 words and is refused, not shortened; a
            // bank line may have 4 or 5.
            const std::size_t most = parsed.kind == Line::Kind::Bank ? 5 : 4;
            ok = words.size() >= 4 && words.size() <= most && Number(words[3], parsed.amount) &&
                 !words[2].empty();
            if (ok) {
                parsed.code = std::string(words[2]);
                if (words.size() == 5) parsed.description = std::string(words[4]);
            }
        } else {
            ok = false;
        }
        if (!ok) {
            Platform::Log::Warning("app", "{} line {}: cannot be read; skipped", origin, number);
            ++script.m_skipped;
            continue;
        }
        if (parsed.kind == Line::Kind::Bank) script.m_currencies.insert(parsed.code);
        if (parsed.kind == Line::Kind::Item) script.m_items.insert(parsed.code);
        // Only the product code is kept: its cost currency and items come from the catalogue, so
        // Report looks them up each time.
        if (parsed.kind == Line::Kind::Buy) script.m_products.insert(parsed.code);
        script.m_lines.push_back(std::move(parsed));
    }
    // Stable, so lines of one frame keep their order in the file. The saved count is a position
    // among the change lines in this order; a script edited between runs would be resumed by
    // position, not by content.
    std::stable_sort(script.m_lines.begin(), script.m_lines.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return script;
}

// Passes on the file name without its folder, for the warnings about skipped lines. Unreadable
// lines do not make the load fail.
std::optional<MarketScript> MarketScript::Load(const std::filesystem::path& path) {
    const std::optional<std::string> text =
        Platform::AtomicFile::Read(path, Platform::FileCaps::SCRIPT);
    if (!text) {
        Platform::Log::Error("app", "market script {} cannot be read", path.string());
        return std::nullopt;
    }
    return Parse(*text, path.filename().string());
}

void MarketScript::Pump(std::int64_t frame) {
    using Market = ZBCore::Services::IMarketManager;
    auto* market = ZBCore::Ziroduzi::Market();
    if (!market) return;  // the store starts in a later frame
    if (!m_resumed) {
        m_resumed = true;
        const int done = Platform::Prefs::GetInt(DONE_KEY, 0);
        if (done > 0) Platform::Log::Info("app", "market script: {} changes done before", done);
    }
    const int done = Platform::Prefs::GetInt(DONE_KEY, 0);
    // Takes every line that is due, not just those of this frame, so lines held back by a late
    // store or product are caught up in one call.
    while (m_next < m_lines.size() && m_lines[m_next].frame <= frame) {
        const Line& line = m_lines[m_next];
        Market::ProductPtr product;
        // Looks one ahead, since m_changesSeen is raised only further down. A purchase done in an
        // earlier run needs no product and must not wait for one. Returning before m_next moves
        // makes the next call try the same line again.
        if (line.kind == Line::Kind::Buy && m_changesSeen + 1 > done) {
            product = market->GetProductWithCode(line.code);
            if (!product) {
                // The catalogue may come in a later frame (or run); the lines after wait too.
                if (!m_waitingSaid)
                    Platform::Log::Warning("app",
                                           "market script line {}: waiting for product {} in the "
                                           "catalogue",
                                           line.lineNumber, line.code);
                m_waitingSaid = true;
                return;
            }
        }
        m_waitingSaid = false;
        ++m_next;
        if (line.kind == Line::Kind::Print) {
            (m_out ? *m_out : std::cout) << "market: " << Report() << std::endl;
            continue;
        }
        // With 3 changes saved, the first three change lines are only counted; the fourth brings
        // the count to 4, which is stored, and is carried out. Prints have left the loop body by
        // now and do not count.
        if (++m_changesSeen <= done) continue;
        // Saved by the journal in the same step as the change it counts.
        Platform::Prefs::SetInt(DONE_KEY, m_changesSeen);
        // The callback holds copies of the line number and code, so it does not depend on the
        // script. A refused purchase is logged and not tried again in this run, as m_next is
        // already past it.
        if (line.kind == Line::Kind::Buy) {
            // The done count above goes to the disk in the purchase's own save.
            market->BuyProduct(product, [number = line.lineNumber, code = line.code](
                                            const auto& bought, auto result) {
                if (!bought)
                    Platform::Log::Warning("app", "market script line {}: {} not bought ({})",
                                           number, code, static_cast<int>(result));
            });
            continue;
        }
        if (line.kind == Line::Kind::Bank) {
            market->DoCurrencyTransaction(
                line.code, line.amount,
                line.description.empty() ? "market script" : line.description);
            continue;
        }
        auto item = market->Deprecated().GetInventoryItemWithCode(line.code);
        if (!item) {
            // Before the catalogue arrives the store only needs the code.
            item = std::make_shared<ZBServer::Requests::InventoryItem>();
            item->code = line.code;
        }
        market->Deprecated().DoInventoryTransaction(item, line.amount);
    }
}

// Without a market every balance and count is 0, but the named codes still appear. Products the
// catalogue does not hold add nothing.
std::string MarketScript::Report() const {
    using ZBMarket::MutationHistoryManager;
    using ZBServer::Requests::ProductExtensions;
    auto* market = ZBCore::Ziroduzi::Market();
    nlohmann::json balances = nlohmann::json::object();
    nlohmann::json counts = nlohmann::json::object();
    std::set<std::string> currencies = m_currencies;
    std::set<std::string> items = m_items;
    for (const std::string& code : m_products) {
        auto product = market ? market->GetProductWithCode(code) : nullptr;
        if (!product) continue;
        if (std::string currency = ProductExtensions::GetCostCurrency(product.get());
            !currency.empty())
            currencies.insert(std::move(currency));
        for (std::string& item : ProductExtensions::GetInventoryItemCodes(product.get()))
            items.insert(std::move(item));
    }
    for (const std::string& code : currencies)
        balances[code] = market ? market->GetBalanceForCurrency(code) : 0;
    for (const std::string& code : items) {
        auto item = market ? market->Deprecated().GetInventoryItemWithCode(code) : nullptr;
        if (!item) {
            item = std::make_shared<ZBServer::Requests::InventoryItem>();
            item->code = code;
        }
        counts[code] =
            market ? market->Deprecated().GetPlayerInventoryQuantityOfInventoryItem(item) : 0;
    }
    // The waiting records as the journal keeps them on the device.
    const std::int32_t next = Platform::Prefs::GetInt(MutationHistoryManager::MUTATION_INDEX, 1);
    const std::int32_t acknowledged =
        Platform::Prefs::GetInt(MutationHistoryManager::LAST_MUTATION_INDEX, 0);
    int pending = 0;
    // Counts the records that exist between the two indices, so gaps add nothing: with 4
    // acknowledged and 8 next, it looks for 5, 6 and 7. At most 1000000 indices are tried, which
    // bounds the loop if the saved values lie far apart.
    for (std::int32_t i = acknowledged + 1; i < next && i - acknowledged <= 1000000; ++i)
        pending += Platform::Prefs::HasKey(MutationHistoryManager::TransactionKey(i)) ? 1 : 0;
    return nlohmann::json{{"balances", balances},
                          {"counts", counts},
                          {"pending", pending},
                          {"acknowledged", acknowledged}}
        .dump();
}

}  // namespace App
