/*
 * Reads a text script of input events and plays it back frame by frame. Load reads the file and
 * hands its text to Parse, which splits each line into fields, lets ParseEvent build the event,
 * and sorts the accepted lines by frame. Pump then walks that sorted list with m_next, sending
 * events to Input::QueueEvent and pause or resume lines to the notice handler. A bad line is
 * logged and counted but does not stop the rest.
 */
#include "platform/input/InputScript.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Engine {

namespace {

// The views point into the caller's text and are valid only as long as it is. Runs of blanks count
// as one separator and no field is empty: "3  key-down A " gives three fields.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole text must be a number. For "12x" from_chars stops at the x, so ptr is not end and the
// result is false, although out may already hold 12. Empty text, leading blanks, a plus sign and
// values too large for T fail as well.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseCoordinate(std::string_view text, float& out) {
    // from_chars accepts "inf" and "nan" for a float, so these have to be refused separately.
    return ParseNumber(text, out) && std::isfinite(out);
}

// The event of one line's fields after the frame; the reason when it cannot be read.
std::optional<InputEvent> ParseEvent(const std::vector<std::string_view>& f, std::string& why) {
    using Kind = InputEvent::Kind;
    // A kind missing from this list is reported as unknown even if ToString has a name for it.
    static constexpr Kind KINDS[] = {Kind::TouchDown, Kind::TouchMove, Kind::TouchUp,
                                     Kind::MouseDown, Kind::MouseMove, Kind::MouseUp,
                                     Kind::KeyDown,   Kind::KeyUp};
    // Parse calls this only with two or more fields, so f[1] exists.
    const std::string_view name = f[1];
    const auto kind = std::find_if(std::begin(KINDS), std::end(KINDS),
                                   [name](Kind k) { return name == ToString(k); });
    if (kind == std::end(KINDS)) {
        why = fmt::format("unknown event '{}'", name);
        return std::nullopt;
    }
    InputEvent e;
    e.kind = *kind;
    auto expect = [&](std::size_t n, const char* shape) {
        if (f.size() == n) return true;
        why = fmt::format("'{}' takes {}", name, shape);
        return false;
    };
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp: {
            if (!expect(3, "a key name")) return std::nullopt;
            const auto key = KeyCodeFromName(f[2]);
            if (!key) {
                why = fmt::format("unknown key '{}'", f[2]);
                return std::nullopt;
            }
            e.key = *key;
            return e;
        }
        case Kind::MouseMove:
            if (!expect(4, "X Y")) return std::nullopt;
            if (!ParseCoordinate(f[2], e.position.x) || !ParseCoordinate(f[3], e.position.y)) {
                why = "X and Y must be numbers";
                return std::nullopt;
            }
            return e;
        default: {
            const bool touch =
                e.kind == Kind::TouchDown || e.kind == Kind::TouchMove || e.kind == Kind::TouchUp;
            if (!expect(5, touch ? "FINGER X Y" : "BUTTON X Y")) return std::nullopt;
            const int limit = touch ? Input::MAX_TOUCHES : Input::MOUSE_BUTTONS;
            // The same limits as Input::QueueEvent applies, checked here so that the warning can
            // give the script's line number.
            if (!ParseNumber(f[2], e.index) || e.index < 0 || e.index >= limit) {
                why = fmt::format("{} must be 0..{}", touch ? "FINGER" : "BUTTON", limit - 1);
                return std::nullopt;
            }
            if (!ParseCoordinate(f[3], e.position.x) || !ParseCoordinate(f[4], e.position.y)) {
                why = "X and Y must be numbers";
                return std::nullopt;
            }
            return e;
        }
    }
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view origin) {
    InputScript script;
    int lineNumber = 0;
    // at moves one past each line end, so after the last line it is text.size() + 1 and the loop
    // stops. Text that ends in a newline yields one more, empty line, which is skipped.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so the number matches the file.
        ++lineNumber;
        // Lets files with CRLF line ends parse like those with LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fields = Fields(line);
        // Tests the first field, so a comment may be indented. A '#' further along a line is an
        // ordinary field.
        if (fields.empty() || fields[0].front() == '#') continue;
        std::string why;
        Line parsed;
        parsed.lineNumber = lineNumber;
        std::optional<InputEvent> event;
        if (fields.size() < 2) {
            why = "a frame and an event are needed";
        } else if (!ParseNumber(fields[0], parsed.frame) || parsed.frame < 1) {
            why = fmt::format("frame '{}' is not a number of 1 or more", fields[0]);
        } else if (fields[1] == "pause" || fields[1] == "resume") {
            if (fields.size() == 2) {
                parsed.notice = fields[1] == "pause" ? Notice::Pause : Notice::Resume;
                // A placeholder that marks the line as accepted; Pump and ToText look at the
                // notice first and do not use this event.
                event = InputEvent{};
            } else {
                why = fmt::format("'{}' takes nothing", fields[1]);
            }
        } else {
            event = ParseEvent(fields, why);
        }
        if (!event) {
            Platform::Log::Warning("input", "{}:{}: line skipped: {}", origin, lineNumber, why);
            ++script.m_skipped;
            continue;
        }
        parsed.event = *event;
        script.m_lines.push_back(parsed);
    }
    // Pump relies on frame order. The sort must be stable, or a press and release on the same
    // frame could swap and play backwards.
    std::stable_sort(script.m_lines.begin(), script.m_lines.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return script;
}

// Only a failed read gives nothing; a file whose lines were all skipped still loads, as an empty
// script. The lines hold no views into the text, so it can be dropped on return.
std::optional<InputScript> InputScript::Load(const std::filesystem::path& path) {
    const std::optional<std::string> text =
        Platform::AtomicFile::Read(path, Platform::FileCaps::SCRIPT);
    if (!text) {
        Platform::Log::Error("input", "input script {} cannot be read", path.string());
        return std::nullopt;
    }
    InputScript script = Parse(*text, path.string());
    Platform::Log::Info(
        "input", "input script {}: {} events up to frame {}{}", path.string(),
        script.m_lines.size(), script.lastFrame(),
        script.m_skipped ? fmt::format(", {} lines skipped", script.m_skipped) : std::string());
    return script;
}

namespace {
InputScript::NoticeHandler s_noticeHandler;
}

// An empty handler takes the current one away, after which Pump logs the notices instead.
void InputScript::SetNoticeHandler(NoticeHandler handler) {
    s_noticeHandler = std::move(handler);
}

// With lines at frames 2, 3 and 3, Pump(1) plays nothing, Pump(2) plays one, and a jump to Pump(5)
// plays the other two.
void InputScript::Pump(std::int64_t frame) {
    while (m_next < m_lines.size() && m_lines[m_next].frame <= frame) {
        // m_next moves on before the line is played, so a handler that throws does not cause the
        // same line to play twice.
        const Line& line = m_lines[m_next++];
        if (line.notice == Notice::None) {
            Input::QueueEvent(line.event);
        } else if (s_noticeHandler) {
            // The handler runs at once, while input lines of the same frame wait in the queue for
            // the next Latch.
            s_noticeHandler(line.notice == Notice::Pause);
        } else {
            Platform::Log::Warning("input", "line {}: no host takes the {} notice", line.lineNumber,
                                   line.notice == Notice::Pause ? "pause" : "resume");
        }
    }
}

// Writes the lines in sorted order, without comments, blank lines or skipped lines, so parsing the
// result can give different line numbers.
std::string InputScript::ToText() const {
    std::string out;
    for (const Line& line : m_lines) {
        if (line.notice != Notice::None) {
            out += fmt::format("{} {}\n", line.frame,
                               line.notice == Notice::Pause ? "pause" : "resume");
        } else {
            out += fmt::format("{} {}\n", line.frame, ToString(line.event));
        }
    }
    return out;
}

}  // namespace Engine
