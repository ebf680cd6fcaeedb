#pragma once
// The engine's memory and warm-up services. Headless there is no GPU and no managed
// heap, so each call is counted, and the unload completes one frame later as the
// engine's own does. Main thread only.
#include <memory>

#include "platform/engine/Routine.h"

namespace engine {

// Releases assets that nothing references; the operation is done at the next frame.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
int unloadUnusedAssetsCount();

// Compiles every shader variant ahead of use.
void WarmupAllShaders();
int shaderWarmupCount();

// Asks the runtime to collect unreferenced objects.
void CollectGarbage();
int garbageCollectionCount();

}  // namespace engine
