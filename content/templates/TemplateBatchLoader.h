#pragma once
// BX::Template::TemplateBatchLoader: keeps generating pooled instances of one template
// ("<folder>/<templateName>") scattered within `range` around itself: a batch at once
// when enabled and then every generateInterval seconds of scaled time; each instance
// goes back to the pool manager 2 s of scaled time after its batch, also when the loader
// was disabled meanwhile (disabling stops the batches, not the returns).
//
// When enabled it also hands every child back to the pool manager (objects no pool lent
// are destroyed). A return is guarded: when it is due, the instance goes back only if it
// is still this loader's child from that same batch. So a return never takes an object
// that was handed back already and lent to someone else since (or to this loader again,
// by a later batch with a return of its own). Main thread only.
#include <cstdint>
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
    void OnDestroy() override;

    void GenerateAll();
    void RecycleGo(engine::SceneObject* go);
    void CleanChild();

    size_t pendingReturns() const { return lent_.size(); }

private:
    // An instance of a batch and the timer of its return.
    struct Lent {
        engine::Handle<engine::SceneObject> object;
        uint64_t batch = 0;
        int timer = 0;
    };
    void ReturnIfStillLent(const engine::Handle<engine::SceneObject>& object, uint64_t batch);
    void Forget(std::vector<Lent>::iterator it);
    void ForgetAll();

    engine::RoutineId generating_ = 0;
    uint64_t batch_ = 0;
    std::vector<Lent> lent_;
};

}  // namespace BX::Template
