#pragma once
// What the tutorial engine asks of the tutorial panel: show, hide, and its mask. The
// panels (hint cells, dialogue) implement it; the engine needs nothing else of them.
// Main thread only.
namespace BX::FTUE {

class IFtueMask;

class IFtuePanelView {
public:
    virtual ~IFtuePanelView() = default;
    // Shows the mask's scene object, then the panel's; Hide hides both, in that order.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The panel's mask, or nullptr when it has none.
    virtual IFtueMask* FtueMask() = 0;
};

}  // namespace BX::FTUE
