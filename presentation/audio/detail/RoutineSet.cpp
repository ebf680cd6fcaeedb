/*
 * Keeps a list of running routines by wrapping each in an outer routine whose local guard erases
 * its entry when the frame goes away. Natural ends and stops therefore take the same path. The
 * wrapper shares ownership of the list, so it can still erase after the set itself is gone.
 */
#include "presentation/audio/detail/RoutineSet.h"

#include <algorithm>

namespace BX::detail {

engine::Routine RoutineSet::Tracked(std::shared_ptr<Entries> entries, uint64_t ticket, engine::Routine body) {
    // Runs when the routine ends or its frame is destroyed by a stop.
    struct Leave {
        std::shared_ptr<Entries> entries;
        uint64_t ticket;
        ~Leave() {
            std::erase_if(*entries, [this](const Entry& e) { return e.ticket == ticket; });
        }
    } leave{std::move(entries), ticket};
    co_yield std::move(body);
}

engine::RoutineId RoutineSet::Start(engine::Component& owner, engine::Routine routine, Target target) {
    const uint64_t ticket = nextTicket_++;
    // Listed before it starts: its first step runs inside StartCoroutine and may end it.
    entries_->push_back(Entry{ticket, 0, target});
    const engine::RoutineId id = owner.StartCoroutine(Tracked(entries_, ticket, std::move(routine)));
    // Looked up again by ticket, because the first step may have started or ended other routines
    // and moved the entries.
    auto it = std::find_if(entries_->begin(), entries_->end(), [ticket](const Entry& e) { return e.ticket == ticket; });
    if (it != entries_->end()) {
        if (id == 0)
            entries_->erase(it);
        else
            it->id = id;
    }
    return id;
}

void RoutineSet::StopAll(engine::Component& owner) {
    Entries stopping;
    // Emptied before stopping: each stopped wrapper erases from the shared list, which must not be
    // the one being looped over.
    stopping.swap(*entries_);
    Stop(owner, stopping);
}

void RoutineSet::Stop(engine::Component& owner, const Entries& stopping) {
    for (const Entry& e : stopping) {
        owner.StopCoroutine(e.id);
        // Restored after the stop, so the fade cannot overwrite it.
        if (e.target.restoreVolume >= 0)
            if (audio::AudioSource* s = e.target.source.Get()) s->SetVolume(e.target.restoreVolume);
    }
}

void RoutineSet::StopOn(engine::Component& owner, const audio::AudioSource* source) {
    // Null would match entries that have no source.
    if (!source) return;
    Entries stopping;
    auto split = std::stable_partition(entries_->begin(), entries_->end(),
                                       [source](const Entry& e) { return e.target.source.Get() != source; });
    stopping.assign(std::make_move_iterator(split), std::make_move_iterator(entries_->end()));
    entries_->erase(split, entries_->end());
    Stop(owner, stopping);
}

}  // namespace BX::detail
