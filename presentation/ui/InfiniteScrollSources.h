#pragma once
// Where the cells of the recycling scroll list (InfiniteScroll.h) come from, and how they
// get their data. Plain objects, shared between the list and the scripts that set them.
//
// Data sources: ProvideData(cell, index) when a cell is taken for a data index,
// ReturnData(cell) before it goes back.
//   InfiniteScrollDataSource       ReturnData sends "ScrollCellReturn" (no value) to the
//                                  cell's object; a missing receiver is not an error.
//   InfiniteScrollSendIndexSource  sends "ScrollCellIndex" with the index; one shared
//                                  instance. A missing receiver is logged by the engine.
//   InfiniteScrollArraySource      sends "ScrollCellContent" with objectsToFill[index]
//                                  (logged by the engine without a receiver); an index
//                                  outside the array (an endless list, a short array)
//                                  sends nothing and is logged.
//   InfiniteScrollDelegateSource   calls delegateFunction(cell, index).
//   InfiniteScrollDelegateExSource calls createDelegateFunction(cell, index) and
//                                  returnDelegateFunction(cell) (no message).
// The messages go by method name (platform/engine/MethodMessage.h): a receiver takes the
// value as sent, a text handler its text (the index in decimal).
//
// Template sources: GetObject(index) gives a shown cell object, ReturnObject(cell) takes it
// back; both go through the pool manager's scene-object pools.
//   InfiniteScrollTemplateSource         one template, folderPath + "/" + templateName; its
//                                        pool is made at the first GetObject with
//                                        poolSize objects filled over the next frames.
//   InfiniteScrollTemplateDelegateSource several templates (folderPaths[k] + "/" +
//                                        templateNames[k]); template4Index(index) picks k.
// A template that does not load, or a pick outside the lists, gives no object (logged).
// Main thread only.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace BX::UI {

class InfiniteScrollDataSource {
public:
    virtual ~InfiniteScrollDataSource() = default;
    virtual void ProvideData(engine::Transform& cell, int index) = 0;
    virtual void ReturnData(engine::Transform& cell);
};

class InfiniteScrollSendIndexSource final : public InfiniteScrollDataSource {
public:
    // The shared instance, made at first use.
    static const std::shared_ptr<InfiniteScrollSendIndexSource>& Instance();
    void ProvideData(engine::Transform& cell, int index) override;
};

class InfiniteScrollArraySource final : public InfiniteScrollDataSource {
public:
    explicit InfiniteScrollArraySource(std::vector<std::any> values) : objectsToFill(std::move(values)) {}
    std::vector<std::any> objectsToFill;
    void ProvideData(engine::Transform& cell, int index) override;
};

class InfiniteScrollDelegateSource final : public InfiniteScrollDataSource {
public:
    using Delegate = std::function<void(engine::Transform& cell, int index)>;
    explicit InfiniteScrollDelegateSource(Delegate fn) : delegateFunction(std::move(fn)) {}
    Delegate delegateFunction;
    void ProvideData(engine::Transform& cell, int index) override;
};

class InfiniteScrollDelegateExSource final : public InfiniteScrollDataSource {
public:
    using CreateDelegate = std::function<void(engine::Transform& cell, int index)>;
    using ReturnDelegate = std::function<void(engine::Transform& cell)>;
    InfiniteScrollDelegateExSource(CreateDelegate create, ReturnDelegate ret)
        : createDelegateFunction(std::move(create)), returnDelegateFunction(std::move(ret)) {}
    CreateDelegate createDelegateFunction;
    ReturnDelegate returnDelegateFunction;
    void ProvideData(engine::Transform& cell, int index) override;
    void ReturnData(engine::Transform& cell) override;
};

class InfiniteScrollTemplateSource {
public:
    InfiniteScrollTemplateSource(std::string folderPath, std::string templateName, int poolSize)
        : folderPath(std::move(folderPath)), templateName(std::move(templateName)), poolSize(poolSize) {}
    virtual ~InfiniteScrollTemplateSource() = default;

    std::string folderPath;
    std::string templateName;
    int poolSize = 0;
    bool inited = false;

    // A shown cell object for the data index; null (logged) when none can be had.
    virtual engine::SceneObject* GetObject(int index);
    // Back to the pool that lent it (out of the list's content).
    virtual void ReturnObject(engine::Transform& cell);

protected:
    static void MakePool(const std::string& path, int size);
    static engine::SceneObject* Take(const std::string& path);

private:
    std::string path_;  // rebuilt in place on every call: no allocation once grown
};

class InfiniteScrollTemplateDelegateSource final : public InfiniteScrollTemplateSource {
public:
    using TemplateForIndex = std::function<int(int index)>;
    InfiniteScrollTemplateDelegateSource(std::vector<std::string> folderPaths, std::vector<std::string> templateNames,
                                         TemplateForIndex template4Index, int poolSize)
        : InfiniteScrollTemplateSource({}, {}, poolSize),
          folderPaths(std::move(folderPaths)),
          templateNames(std::move(templateNames)),
          template4Index(std::move(template4Index)) {}

    std::vector<std::string> folderPaths;
    std::vector<std::string> templateNames;
    TemplateForIndex template4Index;

    engine::SceneObject* GetObject(int index) override;

private:
    std::vector<std::string> paths_;  // the pairs' paths, made with the pools
};

}  // namespace BX::UI
