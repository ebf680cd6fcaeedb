/*
 * Turns a text script into gestures and plays them as touches. Parsing goes line by line, each
 * line split into words that are read as a time, a kind, a point and what the kind needs. During
 * replay, each Feed first moves or ends the touches under way and then begins the gestures that
 * are due, so a new touch stays at its start until the next feed. Feed belongs between two frames,
 * with frame and seconds counted from the same moment.
 */
#include "app/InputReplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace {

std::optional<double> Number(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: "1.5x" and an empty string fail. from_chars also reads
    // "inf" and "nan", which isfinite turns away.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "540,960"
std::optional<engine::Vector2> Point(std::string_view s) {
    // Splits at the first comma only. In "1,2,3" the second part is "2,3", which Number refuses.
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto x = Number(s.substr(0, comma)), y = Number(s.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return engine::Vector2(static_cast<float>(*x), static_cast<float>(*y));
}

// "0.5s": a number of seconds, not negative.
std::optional<double> Seconds(std::string_view s) {
    if (s.size() < 2 || s.back() != 's') return std::nullopt;
    auto v = Number(s.substr(0, s.size() - 1));
    return v && *v >= 0 ? v : std::nullopt;
}

// The words are views into the line, valid only as long as the script text is. Counting '\r' as a
// space lets scripts with Windows line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// One line's gesture; nothing when it does not read (`why` says what is wrong).
std::optional<InputGesture> ParseLine(const std::vector<std::string_view>& w, std::string& why) {
    InputGesture g;
    if (w.size() < 3) {
        why = "expected: <when> <gesture> <point> ...";
        return std::nullopt;
    }
    const std::string_view when = w[0];
    if (when.size() >= 2 && when.back() == 'f') {
        auto n = Number(when.substr(0, when.size() - 1));
        // Whole numbers from 0 to 1e9 pass, so 10f is accepted and 10.5f is not.
        if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9) {
            why = "a frame count is a whole number, as in 10f";
            return std::nullopt;
        }
        g.atFrame = true;
        g.when = *n;
    } else if (auto s = Seconds(when)) {
        g.when = *s;
    } else {
        why = "the time is frames (10f) or seconds (1.5s) after the map state";
        return std::nullopt;
    }
    auto from = Point(w[2]);
    if (!from) {
        why = "a point is x,y in screen pixels";
        return std::nullopt;
    }
    // A tap and a long press keep to equal to from; only a drag replaces it below.
    g.from = g.to = *from;
    const std::string_view kind = w[1];
    size_t expected = 3;
    if (kind == "tap") {
        g.kind = InputGesture::Kind::Tap;
    } else if (kind == "drag") {
        g.kind = InputGesture::Kind::Drag;
        expected = 5;
        // The size is tested before the word is read, so a short line gives the usage message
        // instead of an access past the end.
        auto to = w.size() > 3 ? Point(w[3]) : std::nullopt;
        auto d = w.size() > 4 ? Seconds(w[4]) : std::nullopt;
        if (!to || !d) {
            why = "expected: drag x1,y1 x2,y2 <seconds>s";
            return std::nullopt;
        }
        g.to = *to;
        g.duration = *d;
    } else if (kind == "longpress") {
        g.kind = InputGesture::Kind::LongPress;
        expected = 4;
        auto d = w.size() > 3 ? Seconds(w[3]) : std::nullopt;
        if (!d) {
            why = "expected: longpress x,y <seconds>s";
            return std::nullopt;
        }
        g.duration = *d;
    } else {
        why = "the gesture is tap, drag or longpress";
        return std::nullopt;
    }
    // Each kind takes an exact number of words: "10f tap 5,5" has three, and a fourth such as
    // "0.5s" makes the line fail.
    if (w.size() != expected) {
        why = "unexpected text after the gesture";
        return std::nullopt;
    }
    return g;
}

}  // namespace

std::string InputGesture::Describe() const {
    char text[160];
    switch (kind) {
        case Kind::Tap:
            std::snprintf(text, sizeof text, "tap %g,%g", from.x, from.y);
            break;
        case Kind::Drag:
            std::snprintf(text, sizeof text, "drag %g,%g -> %g,%g over %g s", from.x, from.y, to.x, to.y, duration);
            break;
        case Kind::LongPress:
            std::snprintf(text, sizeof text, "long press %g,%g for %g s", from.x, from.y, duration);
            break;
    }
    return text;
}

std::vector<InputGesture> ParseInputScript(std::string_view text, const std::string& name) {
    std::vector<InputGesture> out;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in an editor.
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        const auto words = Words(line);
        if (words.empty()) continue;
        std::string why;
        if (auto g = ParseLine(words, why)) {
            g->line = number;
            out.push_back(*g);
        } else {
            engine::Log::Error("[input] " + name + ":" + std::to_string(number) + ": " + why + "; line skipped");
        }
    }
    return out;
}

// begun_ takes its size from gestures_, which is declared before it and so already holds the moved
// list.
InputReplay::InputReplay(std::vector<InputGesture> gestures)
    : gestures_(std::move(gestures)), begun_(gestures_.size(), false) {}

// Tries ids from 0 upwards. With 0 and 2 down and 1 lifted in this feed, the result is 3: reusing
// 1 would put the end of one touch and the start of another on the same id in one frame.
int InputReplay::FreeFinger() const {
    for (int id = 0;; ++id) {
        bool used = std::find(lifted_.begin(), lifted_.end(), id) != lifted_.end();
        for (const Active& a : active_) used = used || a.finger == id;
        if (!used) return id;
    }
}

void InputReplay::Feed(int frame, double seconds, const std::function<void(const std::string&)>& announce) {
    // Holds the ids of this feed only; those lifted in the previous one are free again.
    lifted_.clear();
    // Gestures under way: a tap lifts in the frame after its press, a long press once held
    // long enough, a drag one frame after it reached its end (so that frame sees the move).
    for (size_t i = 0; i < active_.size();) {
        Active& a = active_[i];
        const InputGesture& g = *a.gesture;
        const double held = seconds - a.start;
        bool lift = a.ending || g.kind == InputGesture::Kind::Tap ||
                    (g.kind == InputGesture::Kind::LongPress && held >= g.duration);
        if (!lift && g.kind == InputGesture::Kind::Drag) {
            // A drag that lasts a whole number of frames ends on its last frame: the frame
            // times' rounding must not leave a sub-pixel move for the frame after.
            constexpr double kFrameRounding = 1e-4;  // seconds: far below a frame, above the clock's float steps
            // A drag of 0 s takes the first branch, so the division never sees a zero duration.
            // Halfway through, 0.25 s of 0.5 s, t is 0.5 and the finger is in the middle of the
            // line.
            const float t = held + kFrameRounding >= g.duration ? 1.0f : static_cast<float>(held / g.duration);
            engine::Input::MoveTouch(a.finger, g.from + (g.to - g.from) * t);
            a.ending = t >= 1.0f;
        }
        if (lift) {
            engine::Input::EndTouch(a.finger);
            // The id is noted before the erase, because a refers into active_. After the erase the
            // next touch sits at i, so i does not advance.
            lifted_.push_back(a.finger);
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < gestures_.size(); ++i) {
        const InputGesture& g = gestures_[i];
        // Looks through the whole list each time, so the script need not be in order of time. The
        // unit of when is the one its line was written in.
        if (begun_[i] || (g.atFrame ? frame < g.when : seconds < g.when)) continue;
        begun_[i] = true;
        ++started_;
        const int finger = FreeFinger();
        engine::Input::BeginTouch(finger, g.from);
        // The pointer into gestures_ stays good because that list is not changed after
        // construction. The start is the time of this feed, not the scripted one, so a gesture
        // that begins late still lasts its full duration.
        active_.push_back({&g, finger, seconds, false});
        if (announce) announce(g.Describe());
    }
}
