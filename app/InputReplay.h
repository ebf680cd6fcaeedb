#pragma once
// Scripted pointer input for the headless client (`bxclient --input FILE`): taps, drags
// and long presses at chosen moments after the map state is reached, fed to the engine
// as touches (engine::Input), so the UI event system and the map's own input read them
// as a finger on the screen. One gesture a line:
//
//   # when   gesture                         (screen pixels, origin bottom left)
//   10f      tap 540,960                      down for one frame, then up
//   1.5s     drag 200,900 800,900 0.5s        down, moved along the line over 0.5 s, up
//   3s       longpress 540,960 1.2s           down, held for 1.2 s, up
//
// `when` counts from the first frame of the map state: "Nf" frames or "Ss" seconds of
// game time. Gestures that overlap in time are separate fingers (the lowest free id), so
// two drags at once make a pinch. Blank lines and text after '#' are ignored; a line that
// does not read is logged with its number and skipped.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

struct InputGesture {
    enum class Kind { Tap, Drag, LongPress };
    Kind kind = Kind::Tap;
    bool atFrame = false;  // `when` in frames (else seconds)
    double when = 0;
    engine::Vector2 from, to;  // to: the end of a drag (else from)
    double duration = 0;       // seconds of a drag or a long press
    int line = 0;              // in the script, for messages

    // What the terminal shows when it starts: "tap 540,960",
    // "drag 200,900 -> 800,900 over 0.5 s", "long press 540,960 for 1.2 s".
    std::string Describe() const;
};

// The gestures of a script, in the order written; `name` names it in error lines.
std::vector<InputGesture> ParseInputScript(std::string_view text, const std::string& name);

class InputReplay {
public:
    explicit InputReplay(std::vector<InputGesture> gestures);

    // Between two frames, once the map state has run `frame` frames and `seconds` of game
    // time: starts the gestures that are due (announcing each through `announce`), moves
    // and ends the ones under way. What is fed here shows in the next frame.
    void Feed(int frame, double seconds, const std::function<void(const std::string&)>& announce);
    // Every gesture started and ended.
    bool done() const { return started_ == static_cast<int>(gestures_.size()) && active_.empty(); }
    int started() const { return started_; }

private:
    struct Active {
        const InputGesture* gesture;
        int finger;
        double start;  // seconds at its first feed
        bool ending;   // at its end position: the finger lifts at the next feed
    };
    // The lowest finger id neither down nor lifted in this feed (its end shows next frame).
    int FreeFinger() const;

    std::vector<InputGesture> gestures_;
    std::vector<bool> begun_;  // per gesture
    int started_ = 0;
    std::vector<Active> active_;
    std::vector<int> lifted_;  // fingers lifted in the current feed
};
