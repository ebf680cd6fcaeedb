#pragma once
// BX::Template::TemplateBatchLoader: keeps generating pooled instances of one template
// ("<folder>/<templateName>") scattered within `range` around itself: a batch at once
// when enabled and then every generateInterval seconds of scaled time; each instance
// goes back to the pool manager 2 s of scaled time after its batch.
//
// When enabled it also hands every child back to the pool manager (objects no pool lent
// are destroyed). The pending returns are cancelled whenever the loader hands its
// children back (CleanChild) and when it is disabled, so a timer never takes back an
// object that was returned already and lent to someone else meanwhile; instances still
// under a disabled loader go back at its next enable. Main thread only.
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"

namespace BX::Template {

class TemplateBatchLoader : public engine::Component {
public:
    static constexpr float kRecycleDelay = 2.0f;

    std::string folder;
    std::string templateName;
    float range = 0;
    int count = 1;
    float generateInterval = 5;
    float lifeTime = 3;  // not read: every instance goes back after kRecycleDelay

    void OnEnable() override;
    void OnDisable() override;

    void GenerateAll();
    void RecycleGo(engine::SceneObject* go);
    void CleanChild();

    size_t pendingReturns() const { return recycleTimers_.size(); }

private:
    void CancelReturns();

    engine::RoutineId generating_ = 0;
    std::vector<int> recycleTimers_;
};

}  // namespace BX::Template
