#pragma once
// What the map's touch input asks of the tutorial: is a tutorial section running? While
// one runs, the map ignores gestures of two or more fingers. Main thread only.
//
// The answer comes from the tutorial engine's running section once a probe is attached
// (SetProbe); without one no section runs.
#include <functional>

namespace BX::Map {

class TutorialGate {
public:
    static bool SectionRunning();
    static void SetProbe(std::function<bool()> probe);
};

}  // namespace BX::Map
