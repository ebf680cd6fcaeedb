#pragma once
// What the map's touch input asks of the tutorial: is a tutorial section running (the
// tutorial engine's CurrentSection is set)? While one runs, the map ignores gestures of
// two or more fingers. Asking never makes the tutorial engine: without one, or once the
// application is quitting, no section runs. Main thread only.
namespace BX::Map {

class TutorialGate {
public:
    static bool SectionRunning();
};

}  // namespace BX::Map
