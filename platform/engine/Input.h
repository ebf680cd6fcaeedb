#pragma once
// Input of the headless engine: keys, the pointer (mouse position and buttons) and
// touches. Nothing reads a device: the host (or a test) feeds what happened, and each
// frame sees it as a real engine would after sampling the device at the frame's start.
// Main thread only.
//
// Keys: a press counts as "down" for one frame: the frame being run when it is pressed
// inside a frame, else the next frame to run.
//
// Pointer and touches: what is fed between frames counts from the next frame to run;
// what is fed inside a frame, from the frame after it (a frame never sees its input
// change while it runs). Per touch, the frames see:
//   Began       the frame it went down (delta zero, position where it went down or
//               where it had moved to before that frame);
//   Moved       a later frame whose position differs from the previous frame's (delta:
//               the difference);
//   Stationary  a later frame at the same position;
//   Ended, Canceled  the frame after the release (or the cancel), with its last
//               movement as delta; in the next frame the touch is gone.
// A touch released before its first frame ran still has its Began frame, and ends in
// the frame after. Touches are listed in the order they went down. The pointer's
// button 0 and position follow the first touch while one is on the screen (touches
// simulate the mouse, as on a phone), beside the buttons the host presses itself.
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode : int {
    Backspace = 8,
    Return = 13,
    Escape = 27,  // also the Android back key
    Space = 32,
};

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One touch as the current frame sees it (screen pixels, origin bottom left).
struct Touch {
    int fingerId = -1;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame; zero in the Began frame
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // ---- keys ----
    // True when the key went down in the current frame.
    static bool GetKeyDown(KeyCode key);
    static void PressKey(KeyCode key);

    // ---- touches, as the current frame sees them ----
    static int touchCount();
    // Touch `index` (0 = the oldest on the screen); out of range: fingerId -1, logged.
    static Touch GetTouch(int index);

    // ---- pointer, as the current frame sees it ----
    // Buttons 0 (primary), 1 (secondary), 2 (middle).
    static bool GetMouseButton(int button);      // held in this frame
    static bool GetMouseButtonDown(int button);  // went down in this frame
    static bool GetMouseButtonUp(int button);    // went up in this frame
    static Vector3 mousePosition();              // z is 0
    // Whether button 0 and the position follow the first touch (on by default).
    static bool simulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);

    // ---- fed by the host or a test ----
    // A finger goes down at a position. False (logged) while that finger is down.
    static bool BeginTouch(int fingerId, Vector2 position);
    // The finger moves. False (logged) when the finger is not down.
    static bool MoveTouch(int fingerId, Vector2 position);
    // The finger lifts (after moving to the position, when one is given), or the system
    // takes the touch away. False (logged) when the finger is not down.
    static bool EndTouch(int fingerId);
    static bool EndTouch(int fingerId, Vector2 position);
    static bool CancelTouch(int fingerId);
    static void SetMousePosition(Vector2 position);
    // Pressing a held button or releasing a free one does nothing.
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);

    // Forgets every key press, touch and button (a new engine run also forgets them).
    static void Reset();

    // ---- axes (InputAxes.cpp) ----
    // Named axes: "Horizontal" and "Vertical" (a stick or the arrow keys, -1..1 by
    // convention), "Mouse X", "Mouse Y" and "Mouse ScrollWheel". The host feeds each
    // value, which holds under the frame rule above until it is fed again; an axis never
    // fed reads 0. Headless nothing smooths a value, so GetAxis and GetAxisRaw agree.
    // An unknown name reads 0 and is refused on feeding, with an "[Input]" error line.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool SetAxis(std::string_view name, float value);
};

}  // namespace engine
