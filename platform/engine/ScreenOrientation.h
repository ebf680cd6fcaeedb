#pragma once
// The screen's orientation as the application asks for it: a fixed orientation or
// automatic rotation, and the four directions automatic rotation may turn to.
// Headless nothing turns (the screen's size stays as the host set it): the values are
// kept for the code that sets them and the tests that read them. A fresh process starts
// in portrait with every direction allowed. Main thread only.
namespace engine {

// The engine's codes.
enum class ScreenOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class ScreenRotation {
public:
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);

    // Where automatic rotation may turn the screen.
    static bool autorotateToLandscapeLeft();
    static bool autorotateToLandscapeRight();
    static bool autorotateToPortrait();
    static bool autorotateToPortraitUpsideDown();
    static void SetAutorotateToLandscapeLeft(bool allowed);
    static void SetAutorotateToLandscapeRight(bool allowed);
    static void SetAutorotateToPortrait(bool allowed);
    static void SetAutorotateToPortraitUpsideDown(bool allowed);
};

}  // namespace engine
