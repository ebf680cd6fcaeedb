#pragma once
// BX::TimerData: one timer of the TimerManager. Records come from the manager's pool and
// go back to it; an idle record has id -1 and expireTime -1.
#include <any>
#include <functional>

namespace BX {

using TimerCallback = std::function<void(const std::any& data)>;

class TimerData {
public:
    int id = -1;
    bool unscaled = false;   // runs on the unscaled clock
    bool loop = false;
    float loopGap = 0;       // seconds between firings of a repeating timer
    float expireTime = -1;   // when next due, on the timer's clock
    std::any data;           // handed to the callback
    TimerCallback callback;
    bool isToBeRemoved = false;

    void Clear() {
        id = -1;
        expireTime = -1;
        unscaled = loop = isToBeRemoved = false;
        loopGap = 0;
        data.reset();
        callback = nullptr;
    }
};

}  // namespace BX
