#pragma once
// The circular list: a fixed row of boxes that shows a longer bank of contents, moved one
// unit at a time (by buttons or by a drag, which the controller turns into units).
//  - BaseListBank: what the list shows: a content per id, and how many there are;
//  - ListBank: a bank of texts kept on the component;
//  - ListBox: one box: the content id it shows and the event its click raises;
//  - ListBoxClickEvent: that event, with the content id;
//  - ListPositionCtrl: the controller: list type (circular wraps around the bank, linear
//    stops at its ends), control mode, the curvature of the row and the centred content.
// Main thread only.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"

namespace BX::UI {

class BaseListBank : public engine::Component {
public:
    virtual std::string GetListContent(int index) const = 0;
    virtual int GetListLength() const = 0;
};

class ListBank : public BaseListBank {
public:
    std::vector<std::string> contents;
    // The content at index, or "" outside the bank.
    std::string GetListContent(int index) const override;
    int GetListLength() const override { return static_cast<int>(contents.size()); }
};

// Its own type: scripts tell it from the other integer events.
class ListBoxClickEvent : public engine::Event<int> {};

class ListBox : public engine::Component {
public:
    int contentID = -1;  // -1: shows nothing (a linear list past its ends)
    std::string content;
    engine::Vector2 position{};
    ListBoxClickEvent onBoxClick;
    // Raises the click event with the content id (nothing while the box shows nothing).
    void Click();
};

class ListPositionCtrl : public engine::Component {
public:
    enum class ListType : int { Circular = 0, Linear = 1 };
    enum class ControlMode : int { Drag = 0, Button = 1, MouseWheel = 2 };

    ListType listType = ListType::Circular;
    ControlMode controlMode = ControlMode::Drag;
    float boxSpacing = 100;  // along the row
    float curvature = 0;     // the row bends by curvature x (units from the centre)^2
    float unitDrag = 100;    // a drag of this length moves one unit
    bool sliding = false;    // a released drag keeps moving (handled by the scripts' tween)

    // The boxes, from the first to the last, and the bank they show.
    void Setup(BaseListBank* bank, std::vector<ListBox*> boxes);
    // Moves the contents one unit: +1 shows the next content in the centre. A linear list
    // does not move past its ends. Returns whether it moved.
    bool MoveOneUnit(int direction);
    // A drag of `distance` along the row: whole units moved (sign: direction).
    int Drag(float distance);
    int GetCenteredContentID() const { return centred_; }
    // The boxes' contents and positions for the centred content.
    void Refresh();

private:
    engine::Handle<BaseListBank> bank_;
    std::vector<engine::Handle<ListBox>> boxes_;
    int centred_ = 0;
    float dragRest_ = 0;
};

}  // namespace BX::UI
