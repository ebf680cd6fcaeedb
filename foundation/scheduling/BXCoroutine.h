#pragma once
// BX::Yield::BXCoroutine: the record of one routine queued on the BXCoroutineMgr.
#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace BX::Yield {

class BXCoroutine {
public:
    bool IsDone = false;       // ended (its step reported no further step) or threw
    bool IsCancelled = false;  // cancelled: never stepped again
    bool IsRecyclable = true;  // may carry another routine once this one left the queue
    std::shared_ptr<engine::Routine> Coroutine;

    void Cancel() { IsCancelled = true; }
    bool Finished() const { return IsDone || IsCancelled; }
    // "[BXCoroutine] Coroutine:{0}, IsDone:{1}, IsCancelled:{2}, IsRecyclable:{3}."
    std::string ToString() const;
};

}  // namespace BX::Yield
