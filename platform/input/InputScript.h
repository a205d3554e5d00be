#pragma once

#include "platform/engine/Host.h"
#include "platform/input/InputEvent.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// A recorded play: input events by frame, replayed into Input through a
// host's event pump (Host::AddEventSource), so the frame a line names sees
// its event. `police --input FILE` reads the same files.
//
// Format: UTF-8 text, one event a line; blank lines and lines starting with
// '#' are skipped; fields are separated by blanks.
//
//   FRAME touch-down FINGER X Y     a finger goes down (FINGER 0..9)
//   FRAME touch-move FINGER X Y     it moves
//   FRAME touch-up   FINGER X Y     it leaves the screen
//   FRAME mouse-down BUTTON X Y     a mouse button (0 left, 1 right, 2 middle, 3, 4)
//   FRAME mouse-up   BUTTON X Y
//   FRAME mouse-move X Y
//   FRAME key-down   KEY            a key by name: Escape, Space, Return, A..Z,
//   FRAME key-up     KEY            Alpha0..Alpha9, F1..F12, UpArrow ... (KeyCode.h)
//   FRAME pause                     the host's pause notice (the phone leaves the game)
//   FRAME resume                    and its resume notice
//
// FRAME is the number of the frame that sees the event (1 is the first frame
// of the run); X and Y are screen pixels from the lower-left corner (the
// default screen is 1080 x 1920). Lines of one frame keep their order; lines
// may come in any frame order. Example, a tap in the middle of the screen on
// the second frame:
//
//   2 touch-down 0 540 960
//   3 touch-up   0 540 960
//
// A line that cannot be read (unknown kind, missing or extra field, a
// number that does not parse, a frame below 1) is logged with its line
// number and skipped; the rest of the script still plays.
class InputScript final : public HostEventSource {
public:
    // An application notice a line gives instead of an input event.
    enum class Notice { None, Pause, Resume };
    struct Line {
        std::int64_t frame = 0;
        InputEvent event;
        int lineNumber = 0;
        Notice notice = Notice::None;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // Receives the pause (true) and resume (false) lines; without one they are logged and
    // skipped when played. Process-wide: the host that runs the script sets it.
    using NoticeHandler = std::function<void(bool paused)>;
    static void SetNoticeHandler(NoticeHandler handler);

    // `origin` names the script in log lines (a file name).
    static InputScript Parse(std::string_view text, std::string_view origin = "input script");
    // Nothing (logged) when the file cannot be read.
    static std::optional<InputScript> Load(const std::filesystem::path& path);

    // Queues every event of a frame up to `frame` not yet played, in frame
    // order (lines of earlier frames go at once: a script added mid-run).
    void Pump(std::int64_t frame) override;

    // By frame, file order within a frame.
    const std::vector<Line>& lines() const { return m_lines; }
    // Lines that were skipped as unreadable.
    int skippedLines() const { return m_skipped; }
    // All played.
    bool finished() const { return m_next >= m_lines.size(); }
    // The frame of the last line (0 when empty).
    std::int64_t lastFrame() const { return m_lines.empty() ? 0 : m_lines.back().frame; }
    // Plays again from the start.
    void Rewind() { m_next = 0; }

    // The script's text: one line per event, in the format above.
    std::string ToText() const;

private:
    std::vector<Line> m_lines;
    std::size_t m_next = 0;
    int m_skipped = 0;
};

}  // namespace Engine
