#pragma once
// varnelo::EventManager: the game's synchronous event bus. Handlers are registered per
// integer id (EventConstants) and called at once, in registration order, by SendEvent;
// the sender keeps ownership of the argument record, which may be null. Handlers compare
// as target plus function (BX::Action), so a listener removes its handler by building it
// again. A handler may add or remove handlers of any id, the one being sent included
// (see EventDispatcher). Main thread only.
#include <memory>
#include <unordered_map>

#include "foundation/events/EventArgs.h"
#include "foundation/events/EventDispatcher.h"
#include "foundation/singleton/Singleton.h"

namespace varnelo {

class EventManager : public BX::Singleton<EventManager> {
public:
    using Handler = BX::Action<BX::EventArgs*>;

    void Init() override;
    void UnInit() override;

    void AddListener(int eventID, Handler handler);
    void RemoveListener(int eventID, const Handler& handler);
    void RemoveListener(int eventID);
    void SendEvent(int eventID, BX::EventArgs* args);
    // Drops every handler of every id.
    void Clear();

    size_t ListenerCount(int eventID) const { return dispatcher ? dispatcher->ListenerCount(eventID) : 0; }

private:
    friend class BX::Singleton<EventManager>;
    EventManager() = default;

    std::unique_ptr<BX::EventDispatcher<int, BX::EventArgs*>> dispatcher;
    // Kept for the interface's sake: emptied by Clear, filled by nothing.
    std::unique_ptr<std::unordered_map<int, BX::EventArgs*>> messageCache;
};

}  // namespace varnelo
