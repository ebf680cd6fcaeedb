/*
 * Counts each request in its own process-wide tally that nothing here resets; no asset, shader or
 * memory is touched.
 */
#include "platform/engine/Housekeeping.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace {
int g_unloads = 0;
int g_warmups = 0;
int g_collections = 0;
}  // namespace

std::shared_ptr<AsyncOperation> UnloadUnusedAssets() {
    ++g_unloads;
    auto op = std::make_shared<AsyncOperation>();
    // The count has already risen; only the operation's completion waits for the frame.
    Engine::Current().CompleteAfterFrames(op, 1);
    return op;
}
int unloadUnusedAssetsCount() { return g_unloads; }

void WarmupAllShaders() { ++g_warmups; }
int shaderWarmupCount() { return g_warmups; }

void CollectGarbage() { ++g_collections; }
int garbageCollectionCount() { return g_collections; }

}  // namespace engine
