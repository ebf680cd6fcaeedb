/*
 * Describes the tutorial classes to Lua as a table that pairs each script name with a function
 * registering that class. Plain parameter records go through Record, which derives their
 * properties from the field visitor they already have, while classes with behaviour get a
 * hand-written function choosing what scripts may reach. Nothing is registered until a caller runs
 * the functions in the table against a LuaState. The strings are the names scripts use, so
 * renaming a C++ member leaves scripts working as long as its string stays.
 */
#include "tutorial/TutorialScriptClasses.h"

#include <string>
#include <type_traits>

#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaRef.h"
#include "tutorial/data/FtueDataLoader.h"
#include "tutorial/data/FtueTypes.h"
#include "tutorial/manager/FtueHelper.h"
#include "tutorial/manager/FtueManager.h"
#include "tutorial/manager/FtueSection.h"
#include "tutorial/game/VarneloFtueHelper.h"
#include "tutorial/mask/FTUEMask.h"
#include "tutorial/panels/FtuePanelView.h"
#include "tutorial/panels/HintCellView.h"
#include "tutorial/panels/IntroPanelMultiView.h"
#include "tutorial/panels/IntroPanelViewExtention.h"

namespace BX::FTUE {
namespace {

using lua::ClassBuilder;
using lua::LuaState;

// The record's own field list (its Fields visitor, the one the saved-data reader uses)
// as properties: each reads or writes the field of that name.
template <class T, class F>
void FindField(T& self, const std::string& key, F*& out) {
    // The visitor is called with fields of differing types, so the type test must happen at
    // compile time; otherwise the pointer assignment would not compile for the others. The first
    // field with a matching name and type wins, and out stays null if there is none.
    auto find = [&](const auto& name, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, F>)
            if (!out && key == name) out = &field;
    };
    T::Fields(self, find);
}

// Walks the fields of a throwaway T to learn their names and types, adding one property for each.
// The probe's values are not used, but T has to be default constructible. Adding a field to the
// record's Fields visitor is enough to expose it here.
template <class T>
ClassBuilder<T>& BindFields(ClassBuilder<T>& b) {
    T probe{};
    auto visit = [&b](const auto& name, auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        const std::string key = name;
        b.Property(
            key,
            [key](T& self) -> F {
                // The accessors capture the name, not an address, because the visited field
                // belongs to the probe, which is gone once BindFields returns. Each access
                // therefore searches the object it was given.
                F* f = nullptr;
                FindField(self, key, f);
                // A failed search reads as a default value, and the setter below then writes
                // nothing.
                return f ? *f : F{};
            },
            [key](T& self, const F& v) {
                F* f = nullptr;
                FindField(self, key, f);
                if (f) *f = v;
            });
    };
    T::Fields(probe, visit);
    return b;
}

// Makes the registration function for a record type that needs no more than a default constructor
// and its fields. The closure keeps the name's pointer, not a copy, so the text must outlive it,
// as the string literals in the table do.
template <class T>
lua::Registration Record(const char* fullName) {
    return [fullName](LuaState& s) {
        ClassBuilder<T> b(s, fullName);
        // The template keyword is required because the type of b depends on T.
        b.template Constructor<>();
        BindFields(b);
    };
}

void RegisterDataLoader(LuaState& s) {
    using L = FtueDataLoader;
    ClassBuilder<L>(s, "BX.FTUE.FtueDataLoader")
        .Static("SetPlayerID", &L::SetPlayerID)
        .Static("GetPlayerSavedKey", [](const std::string& key) { return L::GetPlayerSavedKey(key); })
        .Static("GetTriggeredFtueName", [](const std::string& key) { return L::GetTriggeredFtueName(key); });
}

// Exposes the state to scripts as a plain integer. Reading casts the enum to int, while writing
// goes through SetState instead of assigning the member, so a script that sets Value to 1 takes
// the same path as C++ code calling SetState.
void RegisterFtueState(LuaState& s) {
    ClassBuilder<FtueState>(s, "BX.FTUE.FtueState")
        .Constructor<>()
        .Property("Value", [](FtueState& f) { return static_cast<int>(f.Value); },
                  [](FtueState& f, int v) { f.SetState(static_cast<FtueActionState>(v)); })
        .Method("NotStart", &FtueState::NotStart)
        .Method("IsInProgress", &FtueState::IsInProgress)
        .Method("IsFinished", &FtueState::IsFinished);
    // These numbers are written out by hand and must match the C++ enum, since Value above hands
    // scripts the cast integer. The enum has no row of its own in the table; it is registered
    // together with FtueState.
    lua::EnumBuilder(s, "BX.FTUE.FtueActionState").Value("NOT_START", 0).Value("IN_PROGRESS", 1).Value("FINISHED", 2);
}

void RegisterAction(LuaState& s) {
    // State hands out the address of the action's own member, so a change made through it reaches
    // the action itself. That pointer is good only while the action exists.
    ClassBuilder<FtueAction>(s, "BX.FTUE.FtueAction")
        .Property("ID", &FtueAction::ID)
        .Property("State", [](FtueAction& a) { return &a.State; })
        .Property("RecordTag", &FtueAction::RecordTag)
        .Property("PreDelayTime", &FtueAction::PreDelayTime)
        .Property("JumpID", &FtueAction::JumpID);
}

void RegisterCallbackTrigger(LuaState& s) {
    ClassBuilder<CallbackTrigger>(s, "BX.FTUE.CallbackTrigger")
        .Base<ActionTrigger>()
        .Method("Invoke", [](CallbackTrigger& t) {
            // Invoking a trigger whose callback is not set does nothing.
            if (t.Callback) t.Callback();
        });
}

void RegisterHelper(LuaState& s) {
    ClassBuilder<FtueHelper>(s, "BX.FTUE.FtueHelper")
        .Base<engine::Component>()
        .Method("IsFtueInAction", &FtueHelper::IsFtueInAction)
        .Method("ShowFtuePanelIfNeeded", &FtueHelper::ShowFtuePanelIfNeeded)
        .Method("HideFtuePanelIfNeeded", &FtueHelper::HideFtuePanelIfNeeded)
        .Method("SyncFtueAction", &FtueHelper::SyncFtueAction);
}

void RegisterSection(LuaState& s) {
    // Action fields such as ID and State are not repeated here, as FtueAction is declared as the
    // base. The spelling "JumpAcition" is the name scripts call, so correcting it would break
    // those that use it.
    ClassBuilder<FtueSection>(s, "BX.FTUE.FtueSection")
        .Base<FtueAction>()
        .Property("Name", &FtueSection::Name)
        .Property("NextFtue", &FtueSection::NextFtue)
        .Method("IsSeqFtue", &FtueSection::IsSeqFtue)
        .Method("NextAction", &FtueSection::NextAction)
        .Method("JumpAcition", &FtueSection::JumpAcition);
}

void RegisterManager(LuaState& s) {
    using M = FtueManager;
    // Instance is fetched through a function on each read, so scripts see the current manager, not
    // the one present at registration. CurrentSection gives out a raw pointer that does not keep
    // the section alive. These properties have a getter only, so scripts cannot replace them.
    ClassBuilder<M>(s, "BX.FTUE.FtueManager")
        .Base<engine::Component>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Property("CurrentSection", [](M& m) { return m.CurrentSection.get(); })
        .Property("CurrentSectionName", [](M& m) { return m.CurrentSectionName; })
        .Method("InitData", &M::InitData)
        .Method("CheckFirstFtue", &M::CheckFirstFtue)
        .Method("StartNextFtue", &M::StartNextFtue)
        .Method("JumpToSelectedSection", &M::JumpToSelectedSection);
}

void RegisterMask(LuaState& s) {
    // As with sections, the string "CanelAllInvoke" is part of what scripts see and has to keep
    // its spelling.
    ClassBuilder<FTUEMask>(s, "BX.FTUE.FTUEMask")
        .Base<engine::Component>()
        .Method("DisableMask", &FTUEMask::DisableMask)
        .Method("CanelAllInvoke", &FTUEMask::CanelAllInvoke)
        .Property("canClickThrough", &FTUEMask::canClickThrough);
}

void RegisterGameHelper(LuaState& s) {
    using H = varnelo::FTUE::VarneloFtueHelper;
    // Builds on the FtueHelper binding, adding just the static call. The lambda fixes its script
    // signature at two strings.
    ClassBuilder<H>(s, "varnelo.FTUE.VarneloFtueHelper")
        .Base<FtueHelper>()
        .Static("CallScriptMethod",
                [](const std::string& name, const std::string& param) { return H::CallScriptMethod(name, param); });
}

void RegisterPanelView(LuaState& s) {
    // Methods are bound by member pointer, so a changed parameter list in FtuePanelView also
    // changes what scripts have to pass.
    ClassBuilder<FtuePanelView>(s, "BX.FTUE.FtuePanelView")
        .Base<engine::Component>()
        .Method("Show", &FtuePanelView::Show)
        .Method("Hide", &FtuePanelView::Hide)
        .Method("ShowIntroPanel", &FtuePanelView::ShowIntroPanel)
        .Method("HideIntroPanel", &FtuePanelView::HideIntroPanel)
        .Method("ShowHintCell", &FtuePanelView::ShowHintCell)
        .Method("HideHintCell", &FtuePanelView::HideHintCell)
        .Property("CurHintCell", &FtuePanelView::CurHintCell);
}

void RegisterHintCell(LuaState& s) {
    ClassBuilder<HintCellView>(s, "BX.FTUE.HintCellView")
        .Base<engine::Component>()
        .Method("Show", &HintCellView::Show)
        .Method("Hide", &HintCellView::Hide)
        .Method("BindData", &HintCellView::BindData)
        .Method("SetArrowPos", &HintCellView::SetArrowPos);
}

void RegisterIntroMultiView(LuaState& s) {
    using V = varnelo::IntroPanelMultiView;
    ClassBuilder<V>(s, "varnelo.IntroPanelMultiView")
        .Base<engine::Component>()
        .Method("Show", &V::Show)
        .Method("Hide", &V::Hide)
        .Method("ShowTheaterDialog", &V::ShowTheaterDialog)
        .Method("BindDataWithString", &V::BindDataWithString)
        .Method("BindData", &V::BindData)
        .Method("SetTheaterVisible", &V::SetTheaterVisible)
        .Method("SetMaskClicable", &V::SetMaskClicable);
}

void RegisterIntroExtention(LuaState& s) {
    using V = varnelo::IntroPanelViewExtention;
    // The lambda settles BindData on a single ShowIntroParam, a type scripts can construct through
    // its Record row in the table.
    ClassBuilder<V>(s, "varnelo.IntroPanelViewExtention")
        .Base<engine::Component>()
        .Method("BindData", [](V& v, const ShowIntroParam& p) { v.BindData(p); })
        .Method("SetCharatorRelatedPos", &V::SetCharatorRelatedPos)
        .Method("SetCharatorRootPos", &V::SetCharatorRootPos);
}

}  // namespace

// Each name appears twice, here and in the ClassBuilder call or Record argument, and the two must
// be kept the same. Rows for FtueAction, ActionTrigger and FtueHelper stand ahead of the classes
// that declare them as a base. A new class needs a row here, or its registration function is not
// handed to the caller.
std::vector<lua::BindEntry> TutorialScriptClasses() {
    return {
        {"BX.FTUE.FtueDataLoader", RegisterDataLoader},
        {"BX.FTUE.FtueActionTag", Record<FtueActionTag>("BX.FTUE.FtueActionTag")},
        {"BX.FTUE.FtueAction", RegisterAction},
        {"BX.FTUE.ActionTrigger", Record<ActionTrigger>("BX.FTUE.ActionTrigger")},
        {"BX.FTUE.CallbackTrigger", RegisterCallbackTrigger},
        {"BX.FTUE.ShowMultiIntroParam", Record<ShowMultiIntroParam>("BX.FTUE.ShowMultiIntroParam")},
        {"BX.FTUE.SelectIntroParam", Record<SelectIntroParam>("BX.FTUE.SelectIntroParam")},
        {"BX.FTUE.ShowIntroParam", Record<ShowIntroParam>("BX.FTUE.ShowIntroParam")},
        {"BX.FTUE.ShowHintParam", Record<ShowHintParam>("BX.FTUE.ShowHintParam")},
        {"BX.FTUE.HintTargetParam", Record<HintTargetParam>("BX.FTUE.HintTargetParam")},
        {"BX.FTUE.MoveCameraParam", Record<MoveCameraParam>("BX.FTUE.MoveCameraParam")},
        {"BX.FTUE.TaskGoToParam", Record<TaskGoToParam>("BX.FTUE.TaskGoToParam")},
        {"BX.FTUE.FtueState", RegisterFtueState},
        {"BX.FTUE.FtueHelper", RegisterHelper},
        {"BX.FTUE.FtueSection", RegisterSection},
        {"BX.FTUE.FtueManager", RegisterManager},
        {"varnelo.FTUE.VarneloFtueHelper", RegisterGameHelper},
        {"BX.FTUE.FtuePanelView", RegisterPanelView},
        {"BX.FTUE.HintCellView", RegisterHintCell},
        {"varnelo.IntroPanelMultiView", RegisterIntroMultiView},
        {"varnelo.IntroPanelViewExtention", RegisterIntroExtention},
        {"BX.FTUE.FTUEMask", RegisterMask},
    };
}

}  // namespace BX::FTUE
