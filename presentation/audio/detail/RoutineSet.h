#pragma once
// Routines of one kind that the audio manager started on itself, so that one kind can be
// stopped while the others go on (stopping every routine of the component would also end
// the fades, recoveries and file loads that had nothing to do with the caller).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Routine.h"

namespace BX::detail {

// The source a routine acts on, and for a fade-out the volume to give back when it is
// ended early (negative: none).
struct RoutineTarget {
    engine::Handle<audio::AudioSource> source;
    float restoreVolume = -1;
};

class RoutineSet {
public:
    using Target = RoutineTarget;

    // Starts the routine on the owner; it leaves the set when it ends or is stopped.
    engine::RoutineId Start(engine::Component& owner, engine::Routine routine, Target target = {});
    // Stopping a fade-out gives its source the volume it had before the fade.
    void StopAll(engine::Component& owner);
    // Stops the routines acting on the source.
    void StopOn(engine::Component& owner, const audio::AudioSource* source);
    size_t size() const { return entries_->size(); }

private:
    struct Entry {
        uint64_t ticket = 0;
        engine::RoutineId id = 0;
        Target target;
    };
    using Entries = std::vector<Entry>;
    static void Stop(engine::Component& owner, const Entries& stopping);
    static engine::Routine Tracked(std::shared_ptr<Entries> entries, uint64_t ticket, engine::Routine body);

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
    uint64_t nextTicket_ = 1;
};

}  // namespace BX::detail
