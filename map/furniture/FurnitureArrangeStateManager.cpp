/*
 * Builds the shared arrange state on the heap behind a static pointer, so no destructor runs on it
 * at exit.
 */
#include "map/furniture/FurnitureArrangeStateManager.h"

namespace BX::Map {

FurnitureArrangeStateManager& FurnitureArrangeStateManager::Instance() {
    static FurnitureArrangeStateManager* instance = new FurnitureArrangeStateManager();  // never destroyed
    return *instance;
}

}  // namespace BX::Map
