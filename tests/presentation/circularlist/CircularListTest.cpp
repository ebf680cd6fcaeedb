// The circular list: boxes show the bank around the centred content, wrap (circular) or
// stop (linear), drags move whole units, the row bends by its curvature, clicks carry
// the content id.
#include "presentation/circularlist/CircularList.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"

namespace {

using BX::UI::ListBank;
using BX::UI::ListBox;
using BX::UI::ListPositionCtrl;

// Three boxes over a bank of four contents, so one content is out of view. The middle box shows
// the centred content, and its neighbours the ids one below and one above.
class CircularListTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* o = engine::SceneObject::Create("List");
        bank = o->AddComponent<ListBank>();
        bank->contents = {"a", "b", "c", "d"};
        ctrl = o->AddComponent<ListPositionCtrl>();
        for (int i = 0; i < 3; ++i) boxes.push_back(engine::SceneObject::Create("Box", o)->AddComponent<ListBox>());
    }
    // Content ids in box order; -1 stands for a box with nothing to show.
    std::vector<int> Ids() const {
        std::vector<int> out;
        for (auto* b : boxes) out.push_back(b->contentID);
        return out;
    }
    engine::Engine eng;
    ListBank* bank = nullptr;
    ListPositionCtrl* ctrl = nullptr;
    std::vector<ListBox*> boxes;
};

TEST_F(CircularListTest, ACircularListWrapsAroundTheBank) {
    ctrl->Setup(bank, boxes);
    // Around the centre 0, the ids -1, 0 and 1 wrap to 3, 0, 1. One unit back centres 3, and 4
    // wraps to 0 on the right.
    EXPECT_EQ(Ids(), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(boxes[0]->content, "d");
    EXPECT_TRUE(ctrl->MoveOneUnit(-1));
    EXPECT_EQ(ctrl->GetCenteredContentID(), 3);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 0}));
}

TEST_F(CircularListTest, ALinearListStopsAtItsEndsAndLeavesBoxesPastThemEmpty) {
    ctrl->listType = ListPositionCtrl::ListType::Linear;
    ctrl->Setup(bank, boxes);
    EXPECT_EQ(Ids(), (std::vector<int>{-1, 0, 1}));
    EXPECT_FALSE(ctrl->MoveOneUnit(-1));
    // Three moves take the centre from 0 to the last id, 3; the next one is refused and changes
    // nothing.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ctrl->MoveOneUnit(1));
    EXPECT_FALSE(ctrl->MoveOneUnit(1));
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, -1}));
    int clicked = 0;
    boxes[2]->onBoxClick.AddListener([&](int) { ++clicked; });
    boxes[2]->Click();
    EXPECT_EQ(clicked, 0);  // an empty box raises nothing
    boxes[1]->onBoxClick.AddListener([&](int id) { clicked = id; });
    boxes[1]->Click();
    EXPECT_EQ(clicked, 3);
}

TEST_F(CircularListTest, DragsMoveWholeUnitsAndTheRowBends) {
    ctrl->curvature = 5;
    ctrl->Setup(bank, boxes);
    EXPECT_EQ(ctrl->Drag(-60), 0);   // not a whole unit yet
    // The 60 left from the first drag counts here: 210 holds two whole units of 100. A negative
    // drag moves the centre forward, from 0 to 2.
    EXPECT_EQ(ctrl->Drag(-150), 2);  // 210 in all
    EXPECT_EQ(ctrl->GetCenteredContentID(), 2);
    EXPECT_EQ(boxes[0]->position.x, -100);
    // The outer box is offset by the full curvature, the centred one not at all.
    EXPECT_EQ(boxes[0]->position.y, 5);
    EXPECT_EQ(boxes[1]->position.y, 0);
}

TEST_F(CircularListTest, AnEmptyOrMissingBankShowsNothing) {
    bank->contents.clear();
    ctrl->Setup(bank, boxes);
    EXPECT_EQ(Ids(), (std::vector<int>{-1, -1, -1}));
    EXPECT_FALSE(ctrl->MoveOneUnit(1));
    // A null bank is accepted by Setup, and moving is then refused just as with an empty one.
    ctrl->Setup(nullptr, boxes);
    EXPECT_FALSE(ctrl->MoveOneUnit(1));
}

}  // namespace
