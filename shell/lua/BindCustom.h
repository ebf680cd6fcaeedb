#pragma once
// BindCustom: the program's list of the classes scripts can reach, 146 of them, by the
// full names scripts use (the namespace path, then the class; a nested class under its
// outer class; no namespace: a global). Every other class of the program stays out of
// reach of the scripts (the boot component, the Lua host and its driver among them).
//
// The list of names and its order live here; the registration functions live beside
// the classes, one binding file per subsystem (see shell/README.md), and reach the list
// through Provide. The application hands every subsystem's entries over once at start,
// before the Lua host's set-up begins:
//
//   BindCustom::Provide(BX::Foundation::ScriptClasses());   // ... one per subsystem
//   host->AddBindings(BindCustom::GetBindList());
//
// A base class stands before the classes derived from it, so each registration finds
// its base registered already. Main thread only.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/LuaSetup.h"

using BindEntry = lua::BindEntry;

class BindCustom {
public:
    static constexpr size_t kClassCount = 146;

    // The full names, in the order of registration.
    static std::span<const std::string_view> ClassNames();
    // The position of a name in the list, or -1.
    static int IndexOf(std::string_view name);

    // Takes a subsystem's registration functions. A name the list does not hold, a name
    // given twice, or anything given after GetBindList made the list, is refused with a
    // logged error.
    static void Provide(std::vector<BindEntry> entries);

    // The registration functions in the list's order, made once at the first call and
    // the same vector from then on. The names nothing provided are logged (one line) and left out,
    // so the scripts then find no class of that name.
    static const std::vector<lua::Registration>& GetBindList();

    // The names no registration was provided for (in list order).
    static std::vector<std::string_view> Missing();

    // The functions of some entries in their own order, for a host that registers only
    // a part of the list (tests and tools).
    static std::vector<lua::Registration> RegistrationsOf(std::vector<BindEntry> entries);
};
