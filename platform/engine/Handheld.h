#pragma once
// The device's handheld services that have no headless meaning, recorded: a vibration
// is counted, so tests can see it was asked for. Safe from any thread.
namespace engine {

class Handheld {
public:
    static void Vibrate();
    // Vibrations asked for since the process started.
    static int VibrateCount();
};

}  // namespace engine
