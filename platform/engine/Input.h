#pragma once
// Key input of the headless engine. Nothing reads a keyboard: the host (or a test)
// presses keys, and a press counts as "down" for one frame: the frame being run when
// it is pressed inside a frame, else the next frame to run. Main thread only.
namespace engine {

enum class KeyCode : int {
    Backspace = 8,
    Return = 13,
    Escape = 27,  // also the Android back key
    Space = 32,
};

class Input {
public:
    // True when the key went down in the current frame.
    static bool GetKeyDown(KeyCode key);
    static void PressKey(KeyCode key);
    // Forgets every press (a new engine run also forgets them).
    static void Reset();
};

}  // namespace engine
