/*
 * Plays an ad mediation SDK from a JSON script that sets how requests are answered, how late, and
 * what happens while an ad shows. Parse lays the script over built-in defaults; SDK calls then
 * become timed entries in one pending list. Poll, run at frame start once the poll system is
 * installed, fires the entries that are due, so handlers run from Poll and not inside the call
 * that caused them. A full-screen ad needs initialisation, a request and a load before it can
 * show, and m_showing admits one at a time. With a presenter, its clicks and closes replace the
 * scripted steps of full-screen ads.
 */
#include "platform/ads/ScriptedAdMediationSdk.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/RuntimeSystem.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Platform::Ads {

namespace {

using Json = nlohmann::json;

// Thrown by Fail and caught in AdScript::Parse. It does not derive from std::exception, so a
// general handler for that type would miss it; the parse helpers have to run under Parse's own
// catch.
struct ScriptError {
    std::string what;
};

// Being noreturn, it lets ParseSend and ParseFill end in a call to it without a return value. The
// text joins the place and the problem, as in "interstitial.fillRate: a rate from 0 to 1 is
// needed".
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw ScriptError{where + ": " + what};
}

// Accepts whole numbers as well as fractions, so 3 reads as 3.0. The finite check matters to the
// range checks in the callers, since a comparison with NaN is false and would let it through.
double Number(const Json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "a number is needed");
    const double v = j.get<double>();
    if (!std::isfinite(v)) Fail(where, "a finite number is needed");
    return v;
}

// A single number gives a fixed delay and a pair gives a range: 0.5 becomes min = max = 0.5, while
// [0.5, 2] is kept as it is.
AdScript::Latency ParseLatency(const Json& j, const std::string& where) {
    AdScript::Latency l;
    if (j.is_array()) {
        if (j.size() != 2) Fail(where, "[min, max] is needed");
        l.min = Number(j[0], where);
        l.max = Number(j[1], where);
    } else {
        l.min = l.max = Number(j, where);
    }
    // One check serves both forms: -1 fails on the minimum, [2, 1] on the order. Draw relies on
    // this, as it takes max - min for the width of the range.
    if (l.min < 0.0 || l.max < l.min) Fail(where, "0 <= min <= max is needed");
    return l;
}

std::string Text(const Json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "a text is needed");
    return j.get<std::string>();
}

// Reads 64 bits first so that the range is tested before the value is narrowed: 2147483648 is
// refused instead of wrapping to a negative code. A fraction such as 3.0 is refused too, because
// JSON stores it as a float.
std::int32_t Code(const Json& j, const std::string& where) {
    if (!j.is_number_integer()) Fail(where, "an integer code is needed");
    const auto v = j.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) Fail(where, "the code does not fit 32 bits");
    return static_cast<std::int32_t>(v);
}

// Both keys are optional, and one that is absent leaves the default of Fill in place. The contains
// tests are needed because operator[] on a const json must not be given a missing key.
AdScript::Fill ParseFail(const Json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "{\"code\", \"text\"} is needed");
    AdScript::Fill f;
    f.kind = AdScript::Fill::Kind::Fail;
    if (j.contains("code")) f.code = Code(j["code"], where + ".code");
    if (j.contains("text")) f.text = Text(j["text"], where + ".text");
    return f;
}

AdScript::ImpressionSend ParseSend(const Json& j, const std::string& where) {
    const auto s = Text(j, where);
    if (s == "before") return AdScript::ImpressionSend::Before;
    if (s == "after") return AdScript::ImpressionSend::After;
    if (s == "twice") return AdScript::ImpressionSend::Twice;
    if (s == "none") return AdScript::ImpressionSend::None;
    Fail(where, "\"before\", \"after\", \"twice\" or \"none\" is needed");
}

// Takes the short texts and the two object forms. The text "fail" stands for code 3 with "No
// fill"; {"fail": {...}} sets its own code and text.
AdScript::Fill ParseFill(const Json& j, const std::string& where) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "fill") return {};
        if (s == "none") return {AdScript::Fill::Kind::NoAnswer, 0, "", std::nullopt};
        if (s == "fail") return {AdScript::Fill::Kind::Fail, 3, "No fill", std::nullopt};
        Fail(where, "\"fill\", \"fail\", \"none\" or {\"fail\": {...}} is needed");
    }
    // The size test refuses an object holding both "fail" and "fill", or one with an extra key,
    // instead of silently picking one of them.
    if (j.is_object() && j.size() == 1 && j.contains("fail")) return ParseFail(j["fail"], where);
    if (j.is_object() && j.size() == 1 && j.contains("fill")) {
        const Json& o = j["fill"];
        if (!o.is_object()) Fail(where + ".fill", "an object is needed");
        AdScript::Fill f;
        // {"fill": {}} is valid and leaves send unset, so Request falls back to the send mode of
        // the whole format.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() != "send") Fail(where + ".fill." + it.key(), "unknown key");
            f.send = static_cast<int>(ParseSend(*it, where + ".fill.send"));
        }
        return f;
    }
    Fail(where, "\"fill\", \"fail\", \"none\" or {\"fail\": {...}} is needed");
}

// Overlays the keys found on the impression already in f, so fields the script leaves out keep
// their defaults. The "send" key is the exception: it goes to the format itself, because it says
// when the data event is sent and is not part of the data.
void ParseImpression(const Json& j, const std::string& where, AdScript::Format& f) {
    if (!j.is_object()) Fail(where, "an object is needed");
    ImpressionData& d = f.impression;
    // Pairs each JSON key with the member it sets, so a new text field needs one more row here and
    // no new branch. Keys may differ from member names, as "json" does.
    const std::pair<const char*, std::string ImpressionData::*> texts[] = {
        {"appVersion", &ImpressionData::appVersion},
        {"adUnitId", &ImpressionData::adUnitId},
        {"adUnitName", &ImpressionData::adUnitName},
        {"adUnitFormat", &ImpressionData::adUnitFormat},
        {"impressionId", &ImpressionData::impressionId},
        {"currency", &ImpressionData::currency},
        {"adGroupId", &ImpressionData::adGroupId},
        {"adGroupName", &ImpressionData::adGroupName},
        {"adGroupType", &ImpressionData::adGroupType},
        {"country", &ImpressionData::country},
        {"precision", &ImpressionData::precision},
        {"networkName", &ImpressionData::networkName},
        {"networkPlacementId", &ImpressionData::networkPlacementId},
        {"json", &ImpressionData::jsonRepresentation},
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = it.key();
        const std::string at = where + "." + key;
        bool known = false;
        for (const auto& [name, field] : texts) {
            if (key == name) {
                d.*field = Text(*it, at);
                known = true;
            }
        }
        if (known) continue;
        if (key == "revenue") {
            // A JSON null is a valid revenue and clears the value, which lets a script test an
            // impression without one. Zero stays a real revenue of 0. The priority below follows
            // the same rule.
            d.publisherRevenue = it->is_null() ? std::nullopt : std::optional(Number(*it, at));
        } else if (key == "adGroupPriority") {
            d.adGroupPriority = it->is_null() ? std::nullopt : std::optional(Code(*it, at));
        } else if (key == "send") {
            const auto s = Text(*it, at);
            if (s == "before")
                f.send = AdScript::ImpressionSend::Before;
            else if (s == "after")
                f.send = AdScript::ImpressionSend::After;
            else if (s == "twice")
                f.send = AdScript::ImpressionSend::Twice;
            else if (s == "none")
                f.send = AdScript::ImpressionSend::None;
            else
                Fail(at, "\"before\", \"after\", \"twice\" or \"none\" is needed");
        } else {
            Fail(at, "unknown key");
        }
    }
}

// Turns one entry of a "show" list into a step. The format is passed in because the allowed events
// depend on it: "reward" is accepted for a rewarded ad and refused for an interstitial.
AdScript::ShowStep ParseStep(const Json& j, const std::string& where,
                             ScriptedAdMediationSdk::Format format) {
    using K = AdScript::ShowStep::Kind;
    using F = ScriptedAdMediationSdk::Format;
    if (!j.is_object() || !j.contains("event")) Fail(where, "{\"at\", \"event\"} is needed");
    AdScript::ShowStep s;
    if (j.contains("at")) s.at = Number(j["at"], where + ".at");
    if (s.at < 0.0) Fail(where + ".at", "a time from 0 is needed");
    const auto e = Text(j["event"], where + ".event");
    struct Name {
        const char* name;
        K kind;
        F format;
    };
    // A row matches on name and format together, which is why "click" is listed three times. An
    // event added here also needs a case in ScheduleShowSteps, or it would be scheduled with no
    // function to call.
    static const Name names[] = {
        {"click", K::Click, F::Interstitial},       {"dismiss", K::Dismiss, F::Interstitial},
        {"expire", K::Expire, F::Interstitial},     {"click", K::Click, F::Rewarded},
        {"reward", K::Reward, F::Rewarded},         {"close", K::Close, F::Rewarded},
        {"failToPlay", K::FailToPlay, F::Rewarded}, {"click", K::Click, F::Banner},
        {"expand", K::Expand, F::Banner},           {"collapse", K::Collapse, F::Banner},
    };
    bool found = false;
    for (const auto& n : names) {
        if (e == n.name && n.format == format) {
            s.kind = n.kind;
            found = true;
        }
    }
    if (!found) Fail(where + ".event", "\"" + e + "\" is no event of this format");
    // The defaults "reward" and 1 match those in Default and PresenterClosed, so a bare reward
    // step pays the same whichever way the ad ends.
    if (s.kind == K::Reward) {
        s.label = j.contains("label") ? Text(j["label"], where + ".label") : "reward";
        s.amount = j.contains("amount") ? static_cast<float>(Number(j["amount"], where + ".amount"))
                                        : 1.0f;
    }
    if (s.kind == K::FailToPlay) {
        s.code = j.contains("code") ? Code(j["code"], where + ".code") : 0;
        s.text = j.contains("text") ? Text(j["text"], where + ".text") : "Failed to play";
    }
    return s;
}

// Changes f in place, so keys the script omits keep what Default put there. The path grows on the
// way down, so a bad second fill is reported at "interstitial.fills[1]".
void ParseFormat(const Json& j, const std::string& where, ScriptedAdMediationSdk::Format format,
                 AdScript::Format& f) {
    if (!j.is_object()) Fail(where, "an object is needed");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = it.key();
        const std::string at = where + "." + key;
        if (key == "fills") {
            if (!it->is_array()) Fail(at, "a list is needed");
            // A list in the script replaces the earlier one and is not appended to it.
            f.fills.clear();
            for (std::size_t i = 0; i < it->size(); ++i)
                f.fills.push_back(ParseFill((*it)[i], fmt::format("{}[{}]", at, i)));
        } else if (key == "fillRate") {
            f.fillRate = Number(*it, at);
            if (f.fillRate < 0.0 || f.fillRate > 1.0) Fail(at, "a rate from 0 to 1 is needed");
        } else if (key == "fail") {
            f.rateFail = ParseFail(*it, at);
        } else if (key == "latency") {
            f.latency = ParseLatency(*it, at);
        } else if (key == "impression") {
            ParseImpression(*it, at, f);
        } else if (key == "show") {
            if (!it->is_array()) Fail(at, "a list is needed");
            // The default steps are dropped as well. An empty list therefore leaves an
            // interstitial without its dismissal at 3 seconds, and no scripted step then ends the
            // ad.
            f.show.clear();
            for (std::size_t i = 0; i < it->size(); ++i)
                f.show.push_back(ParseStep((*it)[i], fmt::format("{}[{}]", at, i), format));
            // Steps may be written in any order. The sort is stable so that steps at the same time
            // keep the script's order: a reward and a close both at 3 still pay before closing.
            // ShowLength also relies on the order to find the earliest reward first.
            std::stable_sort(f.show.begin(), f.show.end(),
                             [](const auto& a, const auto& b) { return a.at < b.at; });
        } else {
            Fail(at, "unknown key");
        }
    }
}

// These names are the prefixes of the event log descriptions, such as "RewardedVideoLoaded" or
// "BannerFailed", so changing one changes the log for whoever compares its lines.
const char* FormatName(ScriptedAdMediationSdk::Format f) {
    switch (f) {
        case ScriptedAdMediationSdk::Format::Interstitial:
            return "Interstitial";
        case ScriptedAdMediationSdk::Format::Rewarded:
            return "RewardedVideo";
        case ScriptedAdMediationSdk::Format::Banner:
            return "Banner";
    }
    return "?";
}

}  // namespace

// The base that Parse starts from. Reward and close are both due at 3 seconds, and listing the
// reward first gives it the lower order number, so Poll fires it first. The banner gets no steps.
AdScript AdScript::Default() {
    AdScript s;
    using K = ShowStep::Kind;
    s.interstitial.show = {{3.0, K::Dismiss, "", 0.0f, 0, ""}};
    s.interstitial.impression.adUnitFormat = "Fullscreen";
    s.rewarded.show = {{3.0, K::Reward, "reward", 1.0f, 0, ""}, {3.0, K::Close, "", 0.0f, 0, ""}};
    s.rewarded.impression.adUnitFormat = "Rewarded Video";
    s.banner.impression.adUnitFormat = "Banner";
    for (Format* f : {&s.interstitial, &s.rewarded, &s.banner}) {
        f->impression.networkName = "Scripted";
        f->impression.currency = "USD";
    }
    return s;
}

// Returns a full script or nothing: one bad or unknown key rejects the whole text, and the
// half-filled s is thrown away. The error pointer may be null, and on success its target is left
// untouched.
std::optional<AdScript> AdScript::Parse(std::string_view text, std::string* error) {
    try {
        const Json j = Json::parse(text);
        if (!j.is_object()) Fail("script", "an object is needed");
        AdScript s = Default();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string key = it.key();
            if (key == "seed") {
                if (!it->is_number_unsigned() && !it->is_number_integer())
                    Fail("seed", "an integer is needed");
                // A negative seed is accepted and converted modulo 2^64, so -1 becomes
                // 18446744073709551615. The same text still gives the same seed.
                s.seed = it->get<std::uint64_t>();
            } else if (key == "initLatency") {
                s.initLatency = ParseLatency(*it, key);
            } else if (key == "interstitial") {
                ParseFormat(*it, key, ScriptedAdMediationSdk::Format::Interstitial, s.interstitial);
            } else if (key == "rewarded") {
                ParseFormat(*it, key, ScriptedAdMediationSdk::Format::Rewarded, s.rewarded);
            } else if (key == "banner") {
                ParseFormat(*it, key, ScriptedAdMediationSdk::Format::Banner, s.banner);
            } else {
                Fail(key, "unknown key");
            }
        }
        return s;
    } catch (const ScriptError& e) {
        // This catches what the helpers refuse, with the path of the bad key; the next catch takes
        // the exceptions of the JSON library, such as a syntax error.
        if (error) *error = e.what;
    } catch (const Json::exception& e) {
        if (error) *error = std::string("not JSON: ") + e.what();
    }
    return std::nullopt;
}

std::optional<AdScript> AdScript::Load(const std::filesystem::path& path, std::string* error) {
    const std::optional<std::string> text =
        Platform::AtomicFile::Read(path, Platform::FileCaps::SCRIPT);
    if (!text) {
        if (error) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    // Parse writes into a local text so that the file path can be put in front, and so that a null
    // error pointer is tested in one place.
    std::string inner;
    auto script = Parse(*text, &inner);
    if (!script && error) *error = path.string() + ": " + inner;
    return script;
}

// The seed is read from m_script and not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_script has to stay declared
// before m_random.
ScriptedAdMediationSdk::ScriptedAdMediationSdk(AdScript script, Clock clock)
    : m_script(std::move(script)), m_clock(std::move(clock)), m_random(m_script.seed) {
    // An empty clock falls back to the engine's unscaled time. A caller that passes its own clock
    // decides when entries fall due, since Now is the one source of time here.
    if (!m_clock) m_clock = [] { return Engine::Time::unscaledTimeAsDouble(); };
}

double ScriptedAdMediationSdk::Now() const {
    return m_clock();
}

const AdScript::Format& ScriptedAdMediationSdk::ScriptOf(Format format) const {
    switch (format) {
        case Format::Interstitial:
            return m_script.interstitial;
        case Format::Rewarded:
            return m_script.rewarded;
        case Format::Banner:
            break;
    }
    return m_script.banner;
}

// A fixed latency returns early without using a random number, so it does not shift the later
// draws. Otherwise the shift leaves 53 bits of a 64-bit value, which 2^-53 scales to a unit from 0
// up to but not including 1: for [1, 3], a unit of 0.5 gives 2.
double ScriptedAdMediationSdk::Draw(const AdScript::Latency& latency) {
    if (latency.max <= latency.min) return latency.min;
    // From the generator's bits, so the draw is the same with every standard library.
    const double unit = static_cast<double>(m_random() >> 11) * 0x1.0p-53;
    return latency.min + unit * (latency.max - latency.min);
}

// Uses up the scripted list first, one entry per request, then goes by the rate. The index is kept
// per format, so all ad units of a format share one list. With two entries and a rate of 0.25, the
// third request draws a number: 0.2 fills and 0.3 returns rateFail. A rate of 1 draws nothing, and
// a rate of 0 fails each time.
AdScript::Fill ScriptedAdMediationSdk::NextFill(Format format) {
    const auto& f = ScriptOf(format);
    std::size_t& next = m_fillIndex[static_cast<int>(format)];
    if (next < f.fills.size()) return f.fills[next++];
    if (f.fillRate >= 1.0) return {};
    const double unit = static_cast<double>(m_random() >> 11) * 0x1.0p-53;
    return unit < f.fillRate ? AdScript::Fill{} : f.rateFail;
}

// Records what was called on the SDK, stamped with the time of the call. What was fired goes to
// m_eventLog instead, written by Poll.
void ScriptedAdMediationSdk::LogCall(const std::string& text) {
    m_callLog.push_back(fmt::format("t={:.3f} {}", Now(), text));
}

// Queues a function for Poll. The running order number separates entries with the same time, so
// they fire in the order they were scheduled. The functions capture this, which holds because the
// list belongs to the SDK object and goes away with it.
void ScriptedAdMediationSdk::Schedule(double at, Format format, const std::string& adUnit,
                                      std::string description, std::function<void()> fire) {
    m_pending.push_back({at, m_order++, format, adUnit, std::move(description), std::move(fire)});
}

// Fires due entries by time, then by order number. With now = 3.5 and entries (3, #5), (3, #4) and
// (4, #6), it fires #4, then #5, and leaves #6. If #5 schedules something due at once, that
// becomes #7, which is not below the saved order of 7, and it waits for the next call.
void ScriptedAdMediationSdk::Poll() {
    const double now = Now();
    // What a handler schedules waits for the next poll, even when due now: no answer loops.
    const std::uint64_t before = m_order;
    for (;;) {
        // The search starts afresh for every entry because a handler may add to the list or,
        // through DestroyBanner, remove from it; an iterator or a sorted copy kept across the call
        // would go stale.
        auto due = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->at > now || it->order >= before) continue;
            if (due == m_pending.end() || it->at < due->at ||
                (it->at == due->at && it->order < due->order))
                due = it;
        }
        if (due == m_pending.end()) return;
        // The entry is moved out and erased before it fires. The handler may make the list
        // reallocate, which would destroy the function while it runs if it still lived there.
        Pending p = std::move(*due);
        m_pending.erase(due);
        // The stamp is the time the entry was due and not the time of the poll: one due at 2.0 and
        // fired by a poll at 2.4 is logged as t=2.000. The log does not depend on the frame rate
        // for entries with a fixed due time.
        m_eventLog.push_back(fmt::format("t={:.3f} {}", p.at, p.description));
        p.fire();
    }
}

void ScriptedAdMediationSdk::InitializeSdk(const SdkConfiguration& configuration) {
    LogCall(fmt::format("InitializeSdk {} networks {}", configuration.adUnitId,
                        configuration.mediatedNetworks.size()));
    m_configuration = configuration;
    Platform::Log::Info("ads", "scripted SDK initialising with {} mediated networks",
                        configuration.mediatedNetworks.size());
    const std::string unit = configuration.adUnitId;
    // Initialisation belongs to no format, but an entry must carry one. Interstitial keeps this
    // entry out of reach of DestroyBanner, which drops pending banner entries of the given unit.
    Schedule(Now() + Draw(m_script.initLatency), Format::Interstitial, unit,
             "SdkInitialized " + unit, [this, unit] {
                 // Set before the event so that a handler can request ads right away without being
                 // told the SDK is not initialised.
                 m_initialised = true;
                 OnSdkInitializedEvent.Invoke(unit);
             });
}

void ScriptedAdMediationSdk::EnableLocationSupport(bool enabled) {
    LogCall(fmt::format("EnableLocationSupport {}", enabled));
    m_locationSupport = enabled;
}

namespace {
std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v)
        out += (out.empty() ? "" : ",") + s;
    return out;
}
}  // namespace

// The three plugin calls are only logged. Request goes by m_initialised and the script, not by
// which units were named here.
void ScriptedAdMediationSdk::LoadInterstitialPluginsForAdUnits(
    const std::vector<std::string>& adUnits) {
    LogCall("LoadInterstitialPlugins " + Join(adUnits));
}
void ScriptedAdMediationSdk::LoadRewardedVideoPluginsForAdUnits(
    const std::vector<std::string>& adUnits) {
    LogCall("LoadRewardedVideoPlugins " + Join(adUnits));
}
void ScriptedAdMediationSdk::LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) {
    LogCall("LoadBannerPlugins " + Join(adUnits));
}

// Works on a copy, so the ad unit filled in for one request does not stick to the script and show
// up for another. An id given by the script wins over the requested one.
ImpressionData ScriptedAdMediationSdk::ImpressionFor(Format format,
                                                     const std::string& adUnit) const {
    ImpressionData d = ScriptOf(format).impression;
    if (d.adUnitId.empty()) d.adUnitId = adUnit;
    return d;
}

// Decides the answer now and schedules its delivery. The fill and the latency are taken before the
// initialisation check, so a request made too early still uses up a list entry: with ["fail",
// "fill"], it reports "SDK not initialised" and the next request gets "fill".
void ScriptedAdMediationSdk::Request(Format format, const std::string& adUnit) {
    const AdScript::Fill fill = NextFill(format);
    const double at = Now() + Draw(ScriptOf(format).latency);
    const std::string name = FormatName(format);
    if (!m_initialised) {
        Schedule(Now(), format, adUnit, name + "Failed " + adUnit + " SDK not initialised",
                 [this, format, adUnit] {
                     if (format == Format::Interstitial)
                         OnInterstitialFailedEvent.Invoke(adUnit, "SDK not initialised");
                     else if (format == Format::Rewarded)
                         OnRewardedVideoFailedEvent.Invoke(adUnit, "SDK not initialised");
                     else
                         OnBannerFailedEvent.Invoke(adUnit, "SDK not initialised");
                 });
        return;
    }
    switch (fill.kind) {
        // Nothing is scheduled, so the caller hears neither success nor failure; this lets a
        // script exercise the caller's own timeout.
        case AdScript::Fill::Kind::NoAnswer:
            return;
        case AdScript::Fill::Kind::Fail: {
            // The code appears in the event log alone; the failure events carry the text.
            const std::string text = fill.text;
            Schedule(at, format, adUnit,
                     fmt::format("{}Failed {} {} {}", name, adUnit, fill.code, text),
                     [this, format, adUnit, text] {
                         if (format == Format::Interstitial)
                             OnInterstitialFailedEvent.Invoke(adUnit, text);
                         else if (format == Format::Rewarded)
                             OnRewardedVideoFailedEvent.Invoke(adUnit, text);
                         else
                             OnBannerFailedEvent.Invoke(adUnit, text);
                     });
            return;
        }
        case AdScript::Fill::Kind::Fill:
            break;
    }
    // A banner has no separate show call: loading puts it on screen, and it enters neither
    // m_loaded nor m_showing. It can therefore be up while a full-screen ad shows.
    if (format == Format::Banner) {
        Schedule(at, format, adUnit, "BannerLoaded " + adUnit, [this, adUnit] {
            // The place and size are read when the load fires, not when it was requested.
            // m_bannerAt is one value for all banners, so a later RequestBanner also moves a load
            // that is still pending.
            if (m_presenter)
                m_presenter->ShowBanner(adUnit, m_bannerAt.first, m_bannerAt.second,
                                        ScriptOf(Format::Banner).impression.networkName);
            OnBannerLoadedEvent.Invoke(adUnit, static_cast<float>(m_bannerAt.second.height));
            // Steps count from the poll that delivered the load: due at 2.0 but polled at 2.4, a
            // step at 1 falls due at 3.4.
            ScheduleShowSteps(Format::Banner, adUnit, Now());
        });
        return;
    }
    const ImpressionData data = ImpressionFor(format, adUnit);
    // A send mode on the fill entry overrides the one of the format for this request alone.
    const auto send =
        fill.send ? static_cast<AdScript::ImpressionSend>(*fill.send) : ScriptOf(format).send;
    auto withData = [this, format, data] {
        if (format == Format::Interstitial)
            OnInterstitialLoadedWithDataEvent.Invoke(data);
        else
            OnRewardedVideoLoadedWithDataEvent.Invoke(data);
    };
    auto loaded = [this, format, adUnit] {
        // The unit is listed before the event is raised, so a handler may show the ad at once. It
        // is listed once at most: two loads in a row still allow a single show.
        auto& units = m_loaded[static_cast<int>(format)];
        if (std::find(units.begin(), units.end(), adUnit) == units.end()) units.push_back(adUnit);
        if (format == Format::Interstitial)
            OnInterstitialLoadedEvent.Invoke(adUnit);
        else
            OnRewardedVideoLoadedEvent.Invoke(adUnit);
    };
    const std::string dataName = name + "LoadedWithData " + adUnit;
    // The entries share one due time, so the order of these Schedule calls is the order of the
    // events. "twice" gives data, loaded, data; "none" gives loaded alone. withData is copied, not
    // moved, because both branches may need it.
    if (send == AdScript::ImpressionSend::Before || send == AdScript::ImpressionSend::Twice)
        Schedule(at, format, adUnit, dataName, withData);
    Schedule(at, format, adUnit, name + "Loaded " + adUnit, loaded);
    if (send == AdScript::ImpressionSend::After || send == AdScript::ImpressionSend::Twice)
        Schedule(at, format, adUnit, dataName, withData);
}

void ScriptedAdMediationSdk::RequestInterstitialAd(const std::string& adUnit,
                                                   const std::string& keywords,
                                                   const std::string& userDataKeywords) {
    LogCall(fmt::format("RequestInterstitialAd {} keywords '{}' '{}'", adUnit, keywords,
                        userDataKeywords));
    Request(Format::Interstitial, adUnit);
}

void ScriptedAdMediationSdk::RequestRewardedVideo(const std::string& adUnit,
                                                  const std::vector<std::string>& mediationSettings,
                                                  const std::string& keywords,
                                                  const std::string& userDataKeywords,
                                                  double latitude, double longitude,
                                                  const std::string& customerId) {
    LogCall(fmt::format(
        "RequestRewardedVideo {} settings {} keywords '{}' '{}' at {} {} customer '{}'", adUnit,
        mediationSettings.size(), keywords, userDataKeywords, latitude, longitude, customerId));
    Request(Format::Rewarded, adUnit);
}

void ScriptedAdMediationSdk::RequestBanner(const std::string& adUnit, AdPosition position,
                                           MaxAdSize maxSize, const std::string& keywords,
                                           const std::string& userDataKeywords) {
    LogCall(fmt::format("RequestBanner {} {} {}x{} keywords '{}' '{}'", adUnit,
                        position == AdPosition::TopCenter ? "top" : "bottom", maxSize.width,
                        maxSize.height, keywords, userDataKeywords));
    m_bannerAt = {position, maxSize};
    Request(Format::Banner, adUnit);
}

void ScriptedAdMediationSdk::DestroyBanner(const std::string& adUnit) {
    LogCall("DestroyBanner " + adUnit);
    // Drops the pending load as well as the remaining steps. Otherwise a load still on its way
    // would put the banner back on screen after it was destroyed.
    std::erase_if(m_pending, [&](const Pending& p) {
        return p.format == Format::Banner && p.adUnit == adUnit;
    });
    if (m_presenter) m_presenter->HideBanner(adUnit);
}

// Queues the whole list at once, with step times counted from the given moment. The description is
// what Poll writes to the event log, and the function raises the matching event. Labels and texts
// are captured by value, so the functions do not refer back to the step.
void ScriptedAdMediationSdk::ScheduleShowSteps(Format format, const std::string& adUnit,
                                               double from) {
    using K = AdScript::ShowStep::Kind;
    for (const auto& step : ScriptOf(format).show) {
        std::string description;
        std::function<void()> fire;
        const std::string name = FormatName(format);
        switch (step.kind) {
            case K::Click:
                description = name + "Clicked " + adUnit;
                fire = [this, format, adUnit] {
                    if (format == Format::Interstitial)
                        OnInterstitialClickedEvent.Invoke(adUnit);
                    else if (format == Format::Rewarded)
                        OnRewardedVideoClickedEvent.Invoke(adUnit);
                    else
                        OnBannerClickedEvent.Invoke(adUnit);
                };
                break;
            case K::Dismiss:
                description = "InterstitialDismissed " + adUnit;
                fire = [this, adUnit] {
                    // Cleared before the event so that the handler can show the next ad straight
                    // away; otherwise Show would refuse it with "another ad is showing". Close and
                    // FailToPlay keep the same order.
                    m_showing.reset();
                    OnInterstitialDismissedEvent.Invoke(adUnit);
                };
                break;
            case K::Expire:
                description = "InterstitialExpired " + adUnit;
                fire = [this, adUnit] {
                    // Show has already taken the unit off the list, so this removes an ad loaded
                    // again since then. Erasing a unit that is not listed does nothing.
                    std::erase(m_loaded[static_cast<int>(Format::Interstitial)], adUnit);
                    OnInterstitialExpiredEvent.Invoke(adUnit);
                };
                break;
            case K::Reward:
                description = fmt::format("RewardedVideoReceivedReward {} {} {}", adUnit,
                                          step.label, step.amount);
                // The reward leaves m_showing set: the ad stays on screen until its close.
                fire = [this, adUnit, label = step.label, amount = step.amount] {
                    OnRewardedVideoReceivedRewardEvent.Invoke(adUnit, label, amount);
                };
                break;
            case K::Close:
                description = "RewardedVideoClosed " + adUnit;
                fire = [this, adUnit] {
                    m_showing.reset();
                    OnRewardedVideoClosedEvent.Invoke(adUnit);
                };
                break;
            case K::FailToPlay:
                description =
                    fmt::format("RewardedVideoFailedToPlay {} {} {}", adUnit, step.code, step.text);
                fire = [this, adUnit, code = step.code, text = step.text] {
                    m_showing.reset();
                    OnRewardedVideoFailedToPlayEvent.Invoke(adUnit, code, text);
                };
                break;
            case K::Expand:
                description = "BannerExpanded " + adUnit;
                fire = [this, adUnit] { OnBannerExpandedEvent.Invoke(adUnit); };
                break;
            case K::Collapse:
                description = "BannerCollapsed " + adUnit;
                fire = [this, adUnit] { OnBannerCollapsedEvent.Invoke(adUnit); };
                break;
        }
        Schedule(from + step.at, format, adUnit, std::move(description), std::move(fire));
    }
}

// Either refuses through an event or takes the loaded ad and puts it on screen. A refusal arrives
// with a later Poll too, and does not use up the ad: a unit turned away because another is showing
// stays loaded. If both reasons apply, "another ad is showing" is reported.
void ScriptedAdMediationSdk::Show(Format format, const std::string& adUnit) {
    auto& units = m_loaded[static_cast<int>(format)];
    const auto it = std::find(units.begin(), units.end(), adUnit);
    const std::string name = FormatName(format);
    if (it == units.end() || m_showing) {
        const std::string why = m_showing ? "another ad is showing" : "no ad loaded";
        if (format == Format::Rewarded) {
            Schedule(
                Now(), format, adUnit, "RewardedVideoFailedToPlay " + adUnit + " 0 " + why,
                [this, adUnit, why] { OnRewardedVideoFailedToPlayEvent.Invoke(adUnit, 0, why); });
        } else {
            Schedule(Now(), format, adUnit, "InterstitialFailed " + adUnit + " " + why,
                     [this, adUnit, why] { OnInterstitialFailedEvent.Invoke(adUnit, why); });
        }
        return;
    }
    // One load is good for one show; the unit must be requested again after this.
    units.erase(it);
    // Set here and not when the Shown event fires, so a second show in the same frame is refused.
    // It also has to come before ShowFullScreen, because PresenterClicked and PresenterClosed do
    // nothing while no ad is showing.
    m_showing = OnScreen{format, adUnit};
    // Ad-unit ids are build settings: never in a log line.
    Platform::Log::Info("ads", "scripted ad shown: {}", name);
    const ImpressionData data = ImpressionFor(format, adUnit);
    Schedule(Now(), format, adUnit, name + "Shown " + adUnit, [this, format, adUnit] {
        if (format == Format::Interstitial)
            OnInterstitialShownEvent.Invoke(adUnit);
        else
            OnRewardedVideoShownEvent.Invoke(adUnit);
    });
    Schedule(Now(), format, adUnit, "ImpressionTracked " + adUnit,
             [this, adUnit, data] { OnImpressionTrackedEvent.Invoke(adUnit, data); });
    // With a presenter the scripted steps are not queued: the ad ends when PresenterClosed is
    // called. Queuing them as well would report a second dismissal or reward.
    if (m_presenter) {
        m_presenter->ShowFullScreen(*this, format, adUnit, data.networkName);
        return;
    }
    ScheduleShowSteps(format, adUnit, Now());
}

// Gives the time of the earliest reward, or else the latest close or dismissal, or 0 if there is
// neither. Reward at 5 and close at 8 give 5; a close at 2 before a reward at 5 also gives 5; a
// lone dismissal at 3 gives 3.
double ScriptedAdMediationSdk::ShowLength(Format format) const {
    double length = 0.0;
    for (const auto& step : ScriptOf(format).show) {
        if (step.kind == AdScript::ShowStep::Kind::Reward) return step.at;
        if (step.kind == AdScript::ShowStep::Kind::Close ||
            step.kind == AdScript::ShowStep::Kind::Dismiss)
            length = std::max(length, step.at);
    }
    return length;
}

void ScriptedAdMediationSdk::PresenterClicked() {
    // A press that arrives after the ad has ended is dropped without a log entry.
    if (!m_showing) return;
    // Copies, not a structured binding: lambdas below capture them (clang 14 cannot).
    const Format format = m_showing->format;
    const std::string adUnit = m_showing->adUnit;
    LogCall("PresenterClicked " + adUnit);
    if (format == Format::Interstitial) {
        Schedule(Now(), format, adUnit, "InterstitialClicked " + adUnit,
                 [this, adUnit] { OnInterstitialClickedEvent.Invoke(adUnit); });
    } else {
        Schedule(Now(), format, adUnit, "RewardedVideoClicked " + adUnit,
                 [this, adUnit] { OnRewardedVideoClickedEvent.Invoke(adUnit); });
    }
}

void ScriptedAdMediationSdk::PresenterClosed(bool watchedToTheEnd) {
    // Makes a repeated close harmless: the first call empties m_showing, so a second one cannot
    // pay the reward again.
    if (!m_showing) return;
    // Copies, not a structured binding: lambdas below capture them (clang 14 cannot).
    const Format format = m_showing->format;
    const std::string adUnit = m_showing->adUnit;
    LogCall(fmt::format("PresenterClosed {} {}", adUnit, watchedToTheEnd));
    m_showing.reset();
    if (format == Format::Interstitial) {
        Schedule(Now(), format, adUnit, "InterstitialDismissed " + adUnit,
                 [this, adUnit] { OnInterstitialDismissedEvent.Invoke(adUnit); });
        return;
    }
    // The reward is scheduled before the close, so the handler learns of it first. An ad left
    // early gets the close alone, and an interstitial returns above without looking at the flag.
    if (watchedToTheEnd) {
        std::string label = "reward";
        float amount = 1.0f;
        // Takes label and amount from the script. With several reward steps the last one counts,
        // and with none the defaults above are paid.
        for (const auto& step : ScriptOf(format).show) {
            if (step.kind == AdScript::ShowStep::Kind::Reward) {
                label = step.label;
                amount = step.amount;
            }
        }
        Schedule(Now(), format, adUnit,
                 fmt::format("RewardedVideoReceivedReward {} {} {}", adUnit, label, amount),
                 [this, adUnit, label, amount] {
                     OnRewardedVideoReceivedRewardEvent.Invoke(adUnit, label, amount);
                 });
    }
    Schedule(Now(), format, adUnit, "RewardedVideoClosed " + adUnit,
             [this, adUnit] { OnRewardedVideoClosedEvent.Invoke(adUnit); });
}

void ScriptedAdMediationSdk::ShowInterstitialAd(const std::string& adUnit) {
    LogCall("ShowInterstitialAd " + adUnit);
    Show(Format::Interstitial, adUnit);
}

// The custom data is only logged; Show does not receive it, and the reward event does not carry
// it.
void ScriptedAdMediationSdk::ShowRewardedVideo(const std::string& adUnit,
                                               const std::string& customData) {
    LogCall(fmt::format("ShowRewardedVideo {} custom '{}'", adUnit, customData));
    Show(Format::Rewarded, adUnit);
}

// Consent does not touch pending entries, and neither Request nor Show looks at it; the call
// changes the flag and the call log.
void ScriptedAdMediationSdk::GrantConsent() {
    LogCall("GrantConsent");
    m_consent = true;
}

void ScriptedAdMediationSdk::RevokeConsent() {
    LogCall("RevokeConsent");
    m_consent = false;
}

// ---- the current SDK

namespace {
// A static inside a function is built on first use, so code running during static initialisation
// elsewhere can already set or read the SDK.
std::shared_ptr<AdMediationSdk>& CurrentSlot() {
    static std::shared_ptr<AdMediationSdk> s_sdk;
    return s_sdk;
}

class PollSystem final : public Engine::RuntimeSystem {
public:
    void OnFrameStart() override {
        // The local copy of the pointer keeps the SDK alive through Poll even if a handler
        // replaces it with SetCurrent. Reading the slot directly also means that polling does not
        // create the default SDK.
        if (auto sdk = CurrentSlot()) sdk->Poll();
    }
};
}  // namespace

// The reference is good while something still owns the SDK. After SetCurrent it may dangle, so
// code that keeps the SDK across frames should hold CurrentShared instead.
AdMediationSdk& AdMediationSdk::Current() {
    return *CurrentShared();
}

// Creates the scripted SDK on first use if none was set, so the result is not null.
std::shared_ptr<AdMediationSdk> AdMediationSdk::CurrentShared() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_shared<ScriptedAdMediationSdk>();
    return slot;
}

// Passing null empties the slot, and the next CurrentShared then builds a fresh scripted SDK.
// Events still pending in the old one are no longer polled by PollSystem.
void AdMediationSdk::SetCurrent(std::shared_ptr<AdMediationSdk> sdk) {
    CurrentSlot() = std::move(sdk);
}

// Calling it again does nothing, as a second registration would poll twice a frame. The system is
// static because it is handed over by name and has to outlive this call.
void AdMediationSdkPoll::Install() {
    static PollSystem system;
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::Runtime::AddSystem(system, Engine::SystemPriority::NETWORK + 10);
}

}  // namespace Platform::Ads
