/*
 * Reads the tutorial manager's current section and treats a missing manager as none.
 */
#include "map/input/TutorialGate.h"

#include "tutorial/manager/FtueManager.h"

namespace BX::Map {

bool TutorialGate::SectionRunning() {
    const FTUE::FtueManager* tutorial = FTUE::FtueManager::Existing();
    return tutorial && tutorial->CurrentSection != nullptr;
}

}  // namespace BX::Map
