/*
 * Fills and empties the cells of a scroll list through two families of objects that never call
 * each other. Data sources turn a cell and an index into an engine message or a callback; template
 * sources turn an index into a pool path and borrow a cell object from it. Pools are set up
 * lazily: the first GetObject runs MakePool under the inited flag, and later calls go straight to
 * Take. A failed pick or take is logged here and comes back as null, so the caller must test the
 * result.
 */
#include "presentation/ui/InfiniteScrollSources.h"

#include <algorithm>

#include "content/pools/PoolManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/MethodMessage.h"

namespace BX::UI {
namespace {

using engine::SendMessageOptions;
using Pool::PoolInflateType;
using Pool::PoolRecycleType;

}  // namespace

void InfiniteScrollDataSource::ReturnData(engine::Transform& cell) {
    engine::SendMessage(*cell.sceneObject(), "ScrollCellReturn", {}, SendMessageOptions::DontRequireReceiver);
}

const std::shared_ptr<InfiniteScrollSendIndexSource>& InfiniteScrollSendIndexSource::Instance() {
    static const auto instance = std::make_shared<InfiniteScrollSendIndexSource>();
    return instance;
}

void InfiniteScrollSendIndexSource::ProvideData(engine::Transform& cell, int index) {
    engine::SendMessage(*cell.sceneObject(), "ScrollCellIndex", index, SendMessageOptions::RequireReceiver);
}

void InfiniteScrollArraySource::ProvideData(engine::Transform& cell, int index) {
    // The negative test comes first because the cast would wrap a negative index to a huge value.
    // With 3 values, indices 0 to 2 pass and 3 is refused; a refused cell is sent nothing, so it
    // gets no new content here.
    if (index < 0 || static_cast<size_t>(index) >= objectsToFill.size()) {
        Debug::LogErrorFormat("[InfiniteScroll] no content for index {0}: objectsToFill holds {1}", index,
                              static_cast<int>(objectsToFill.size()));
        return;
    }
    engine::SendMessage(*cell.sceneObject(), "ScrollCellContent", objectsToFill[static_cast<size_t>(index)],
                        SendMessageOptions::RequireReceiver);
}

void InfiniteScrollDelegateSource::ProvideData(engine::Transform& cell, int index) {
    // Calling an empty std::function throws, so an unset delegate leaves the cell as it is.
    if (delegateFunction) delegateFunction(cell, index);
}

void InfiniteScrollDelegateExSource::ProvideData(engine::Transform& cell, int index) {
    if (createDelegateFunction) createDelegateFunction(cell, index);
}

void InfiniteScrollDelegateExSource::ReturnData(engine::Transform& cell) {
    if (returnDelegateFunction) returnDelegateFunction(cell);
}

void InfiniteScrollTemplateSource::MakePool(const std::string& path, int size) {
    PoolManager::Instance()->InitPool(path, size, false, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
}

engine::SceneObject* InfiniteScrollTemplateSource::Take(const std::string& path) {
    engine::SceneObject* cell =
        PoolManager::Instance()->GetObjectFromPool(path, 1, PoolInflateType::INCREMENT, PoolRecycleType::ACTIVE);
    if (!cell) Debug::LogErrorFormat("[InfiniteScroll] the template \"{0}\" gives no cell", path);
    return cell;
}

engine::SceneObject* InfiniteScrollTemplateSource::GetObject(int) {
    path_.assign(folderPath).append("/").append(templateName);
    if (!inited) {
        inited = true;
        MakePool(path_, poolSize);
    }
    return Take(path_);
}

void InfiniteScrollTemplateSource::ReturnObject(engine::Transform& cell) {
    PoolManager::Instance()->ReturnTransformToPool(&cell);
}

engine::SceneObject* InfiniteScrollTemplateDelegateSource::GetObject(int index) {
    if (!inited) {
        inited = true;
        // Unpaired entries are dropped: 3 folders with 2 names make 2 paths, so a pick of 2 is
        // refused below. Later edits to either list have no effect while inited stays true.
        const size_t pairs = std::min(folderPaths.size(), templateNames.size());
        paths_.clear();
        for (size_t k = 0; k < pairs; ++k) {
            paths_.push_back(folderPaths[k] + "/" + templateNames[k]);
            MakePool(paths_.back(), poolSize);
        }
    }
    // An unset picker yields -1 and so ends in the same logged null as a pick out of range.
    const int k = template4Index ? template4Index(index) : -1;
    if (k < 0 || static_cast<size_t>(k) >= paths_.size()) {
        Debug::LogErrorFormat("[InfiniteScroll] no template {0} for index {1}: {2} templates", k, index,
                              static_cast<int>(paths_.size()));
        return nullptr;
    }
    return Take(paths_[static_cast<size_t>(k)]);
}

}  // namespace BX::UI
