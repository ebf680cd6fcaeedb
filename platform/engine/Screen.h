#pragma once
// The screen the game draws on, in pixels (origin bottom left). Headless there is no
// display: the size is what the host (or a test) sets, 1080 x 1920 (a portrait phone)
// until then. It outlives engine runs, as a device's screen does. Main thread only.
namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int width();
    static int height();
    // Sides below 1 are taken as 1, so code that divides by a side never divides by 0.
    static void SetResolution(int width, int height);
};

}  // namespace engine
