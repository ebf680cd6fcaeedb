#include "map/input/TutorialGate.h"

#include <utility>

namespace BX::Map {
namespace {

std::function<bool()>& TheProbe() {
    static std::function<bool()> probe;
    return probe;
}

}  // namespace

bool TutorialGate::SectionRunning() {
    const auto& probe = TheProbe();
    return probe && probe();
}

void TutorialGate::SetProbe(std::function<bool()> probe) { TheProbe() = std::move(probe); }

}  // namespace BX::Map
