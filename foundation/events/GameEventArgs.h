#pragma once
// The game's event argument records. Each can put itself back to its initial values
// (Clear), which is what lets TEventArgs<T> pool them.
#include <string>

#include "foundation/events/EventArgs.h"
#include "platform/fixed/FP.h"

namespace varnelo::Event {

class GameEventArgs : public BX::EventArgs {
public:
    virtual void Clear() = 0;
};

class BoolValueArgs final : public GameEventArgs {
public:
    bool value = false;
    void Clear() override { value = false; }
};

class FloatValueArgs final : public GameEventArgs {
public:
    fixed::FP value = fixed::FP(0.0f);
    void Clear() override { value = fixed::FP(0.0f); }
};

class GameLoadProgressArgs : public GameEventArgs {
public:
    int Progress = 0;  // a percentage
    void Clear() override { Progress = 0; }
};

class GameLoadStateArgs : public GameEventArgs {
public:
    std::string StateText;
    void Clear() override { StateText.clear(); }
};

}  // namespace varnelo::Event
