#pragma once
// The value access the tween classes share: a class with `from` and `to` and its own
// value() and SetValue() gets the four copies between them here.
#include "presentation/tweens/ITweener.h"

template <class Self>
class ValueTween : public ITweener {
public:
    // The current value into `from` / `to`.
    void SetStartToCurrentValue() override { self().from = self().value(); }
    void SetEndToCurrentValue() override { self().to = self().value(); }
    // `from` / `to` shown as the current value.
    void SetCurrentValueToStart() { self().SetValue(self().from); }
    void SetCurrentValueToEnd() { self().SetValue(self().to); }

private:
    Self& self() { return static_cast<Self&>(*this); }
};
