/*
 * Binds the rich-text, localisation, skeleton, crash-report, debugger, particle and helper classes
 * to Lua, with one small function per class. PackageClasses pairs every function with the script
 * name it registers, and nothing is bound until a caller runs an entry. Calls that take a variable
 * list of script values first turn each into text with ValueText, so the C++ side sees strings
 * only. Lookups that may find nothing return an empty optional instead of throwing.
 */
#include <string>
#include <vector>

#include "platform/engine/Localization.h"
#include "platform/engine/RichText.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/luaclasses/ClassLibrary.h"
#include "platform/luaclasses/EngineClasses.h"
#include "platform/sdk/CrashReport.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonComponents.h"
#include "platform/ui/OptionData.h"
#include "platform/ui/UIParticle.h"

namespace lua {
namespace {

using engine::Component;

// Script values as the texts a format or a log line takes.
std::string ValueText(const BX::ScriptValue& v) {
    // Each As function yields null when the value holds another type, so the first match wins. The
    // integer test stands before the number test so that an integer prints as it is, without a
    // detour through floating-point text.
    if (const auto* s = v.AsString()) return *s;
    if (const auto* i = v.AsInt()) return std::to_string(*i);
    // Booleans are written with a capital letter: true gives "True".
    if (const auto* b = v.AsBool()) return *b ? "True" : "False";
    if (const auto* d = v.AsNumber()) {
        // std::to_string writes six decimals, so 2.5 arrives here as "2.500000" and 3.0 as
        // "3.000000".
        std::string t = std::to_string(*d);
        // Cuts the trailing zeros: "2.500000" becomes "2.5" and "3.000000" becomes "3.", whose
        // point the next step removes. The point stops the search, so zeros of the whole part
        // survive: 100.0 ends as "100". A value below the sixth decimal, such as 0.0000001, ends
        // as "0".
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') t.pop_back();
        return t;
    }
    // A value of another kind yields an empty text, not an error, and still takes its place in the
    // argument list, so later arguments do not shift.
    return {};
}

// parsedText is worked out from the current text on every read and has no setter; a script that
// needs it often should keep the result.
void RegisterTextComponent(LuaState& s) {
    using engine::RichText;
    ClassBuilder<RichText>(s, "RichText.TextComponent")
        .Base<Component>()
        .Property("text", &RichText::text, [](RichText& t, std::string v) { t.SetText(std::move(v)); })
        .Property("fontSize", &RichText::fontSize)
        .Property("raycastTarget", &RichText::raycastTarget)
        .Property("textInfo", &RichText::textInfo)
        .Property("parsedText", [](RichText& t) { return engine::RichTextUtilities::ParsedText(t.text()); });
}
// Builds on the class that RegisterTextComponent describes and adds only the sorting order.
void RegisterWorldText(LuaState& s) {
    ClassBuilder<engine::WorldRichText>(s, "RichText.WorldText")
        .Base<engine::RichText>()
        .Property("sortingOrder", &engine::WorldRichText::sortingOrder);
}
void RegisterUIText(LuaState& s) { ClassBuilder<engine::UIRichText>(s, "RichText.UIText").Base<engine::RichText>(); }
void RegisterTextInfo(LuaState& s) {
    using engine::RichTextInfo;
    ClassBuilder<RichTextInfo>(s, "RichText.TextInfo")
        .Constructor<>()
        .Property("characterCount", &RichTextInfo::characterCount)
        .Property("linkCount", &RichTextInfo::linkCount)
        // 0-based, as the package counts; nil outside the list.
        .Method("GetLink", [](RichTextInfo& i, int index) -> std::optional<engine::RichTextLinkInfo> {
            // Both bounds are tested before the cast to size_t, since -1 would turn into a huge
            // index. With two links, 0 and 1 pass and 2 gives nil.
            if (index < 0 || index >= i.linkCount()) return std::nullopt;
            // The link is copied into the result, so a script may keep it after the list changes.
            return i.links[static_cast<size_t>(index)];
        });
}
void RegisterTextUtilities(LuaState& s) {
    using engine::RichTextUtilities;
    ClassBuilder<RichTextUtilities>(s, "RichText.TextUtilities")
        .Static("ParsedText", [](std::string text) { return RichTextUtilities::ParsedText(text); })
        .Static("FindLink", [](engine::RichText& t, std::string id) { return RichTextUtilities::FindLink(t, id); });
}
void RegisterLinkInfo(LuaState& s) {
    using engine::RichTextLinkInfo;
    ClassBuilder<RichTextLinkInfo>(s, "RichText.LinkInfo")
        .Constructor<>()
        .Property("linkId", &RichTextLinkInfo::linkId)
        .Property("linkText", &RichTextLinkInfo::linkText);
}

// Scripts can create a source themselves, fill it term by term with AddTerm and hand it over with
// Install.
void RegisterLanguageSource(LuaState& s) {
    using engine::LanguageSource;
    ClassBuilder<LanguageSource>(s, "Localization.LanguageSource")
        .Constructor<>()
        .Property("name", &LanguageSource::name)
        .Property("language", &LanguageSource::language)
        .Property("termCount", &LanguageSource::TermCount)
        .Method("AddTerm", &LanguageSource::AddTerm)
        .Method("Install", &LanguageSource::Install);
}
// GetTranslation is registered twice under one name: the first form takes the term alone, the
// second also takes a list of values to fill in.
void RegisterLocalizationManager(LuaState& s) {
    using engine::Localization;
    ClassBuilder<Localization>(s, "Localization.LocalizationManager")
        .StaticProperty("CurrentLanguage", &Localization::CurrentLanguage,
                        [](std::string language) { Localization::SetCurrentLanguage(std::move(language)); })
        .Static("GetTermHash", [](std::string term) { return Localization::TermHash(term); })
        .Static("GetTranslation", [](std::string term) { return Localization::GetTranslation(term); })
        .Static("GetTranslation", [](std::string term, std::vector<BX::ScriptValue> args) -> std::optional<std::string> {
            // The values are converted in their given order, so positions in the translation match
            // positions in the script's list. This lookup goes by hash, hence the TermHash call on
            // the term.
            std::vector<std::string> texts;
            for (const auto& a : args) texts.push_back(ValueText(a));
            return Localization::GetTranslation(Localization::TermHash(term), texts);
        });
}
// The scripts' term access: a term's text, or the term itself when it has none (so a
// missing translation shows as its key, not as an empty label).
struct ScriptTerms {};
void RegisterScriptTerms(LuaState& s) {
    ClassBuilder<ScriptTerms>(s, "Localization.ScriptTerms").Static("Get", [](std::string term) {
        // Only an absent translation falls back to the term; one that exists but is empty comes
        // back empty.
        return engine::Localization::GetTranslation(term).value_or(term);
    });
}

void RegisterDebugger(LuaState& s) {
    ClassBuilder<Debugger>(s, "Lua.Debugger")
        .StaticProperty("IsAttached", &Debugger::IsAttached)
        .Static("Break", &Debugger::Break);
}
void RegisterDebugInfo(LuaState& s) {
    ClassBuilder<DebugInfo>(s, "Lua.DebugInfo")
        .Static("Traceback", &DebugInfo::Traceback)
        .StaticProperty("MemoryKb", &DebugInfo::MemoryKb);
}

// One entry registers two names: the severity enum has no row of its own in PackageClasses, so
// dropping this function would take both away.
void RegisterCrashAgent(LuaState& s) {
    using sdk::crash::CrashReportAgent;
    using sdk::crash::LogSeverity;
    // These numbers are what PrintLog accepts and casts to LogSeverity. A new level has to be
    // added here, in that range check and in the C++ enum.
    EnumBuilder(s, "CrashReport.LogSeverity")
        .Value("LogDebug", 0)
        .Value("LogInfo", 1)
        .Value("LogWarning", 2)
        .Value("LogAssert", 3)
        .Value("LogError", 4)
        .Value("LogException", 5);
    ClassBuilder<CrashReportAgent>(s, "CrashReport.CrashReportAgent")
        .StaticProperty("IsInitialized", &CrashReportAgent::IsInitialized)
        .Static("SetUserId", &CrashReportAgent::SetUserId)
        .Static("ReportException", &CrashReportAgent::ReportException)
        .Static("PrintLog", [](int level, std::string message) {
            // The check comes before the cast because a cast accepts numbers that match no level.
            // Level 5 passes; level 6 throws with the text "no log level 6".
            if (level < 0 || level > 5) throw std::invalid_argument("no log level " + std::to_string(level));
            CrashReportAgent::PrintLog(static_cast<LogSeverity>(level), message);
        });
}

// The base, ui::Graphic, is described in the engine's UI list and not in this table.
void RegisterUIParticle(LuaState& s) {
    using ui::UIParticle;
    ClassBuilder<UIParticle>(s, "UIParticles.UIParticle")
        .Base<ui::Graphic>()
        .Property("scale", &UIParticle::scale)
        .Property("isPlaying", &UIParticle::isPlaying)
        .Property("particleCount", [](UIParticle& p) { return static_cast<int>(p.particles().size()); })
        .Method("Play", &UIParticle::Play)
        .Method("Stop", &UIParticle::Stop);
}

void RegisterString(LuaState& s) {
    // IsNullOrEmpty takes an optional so that nil is a valid argument: it answers true for nil and
    // for "".
    ClassBuilder<TextHelpers>(s, "Lib.String")
        .Static("IsNullOrEmpty", [](std::optional<std::string> t) { return !t || t->empty(); })
        .Static("Format", [](std::string format, std::vector<BX::ScriptValue> args) {
            // Format receives texts only: the integer 3 and the boolean true arrive as "3" and
            // "True".
            std::vector<std::string> texts;
            for (const auto& a : args) texts.push_back(ValueText(a));
            return TextHelpers::Format(format, texts);
        });
}
// Bound straight to IntList, so the meaning of an index and the handling of a bad one are decided
// there.
void RegisterIntList(LuaState& s) {
    ClassBuilder<IntList>(s, "Lib.IntList")
        .Constructor<>()
        .Property("Count", &IntList::Count)
        .Method("Add", &IntList::Add)
        .Method("Get", &IntList::Get)
        .Method("Set", &IntList::Set)
        .Method("Contains", &IntList::Contains)
        .Method("IndexOf", &IntList::IndexOf)
        .Method("Remove", &IntList::Remove)
        .Method("Clear", &IntList::Clear);
}
void RegisterOptionDataList(LuaState& s) {
    using ui::OptionData;
    using ui::OptionDataList;
    // Add takes plain text and builds the OptionData itself, so scripts need no class for the
    // option.
    ClassBuilder<OptionDataList>(s, "Lib.OptionDataList")
        .Constructor<>()
        .Property("Count", &OptionDataList::Count)
        .Method("Add", [](OptionDataList& l, std::string text) { l.Add(OptionData(std::move(text))); })
        .Method("Get", [](OptionDataList& l, int i) -> std::optional<OptionData> {
            // At gives null when there is no such option, which becomes nil. Otherwise the script
            // gets a copy, and changing it leaves the list alone.
            if (const OptionData* o = l.At(i)) return *o;
            return std::nullopt;
        })
        .Method("RemoveAt", &OptionDataList::RemoveAt)
        .Method("Clear", &OptionDataList::Clear);
}

// The skeletal runtime: a track is set by animation name and answers whether it went.
void RegisterAnimationState(LuaState& s) {
    using A = skeleton::AnimationState;
    // The track entries stay on the C++ side: the two Set calls reduce the returned entry to a
    // boolean, true when there is one.
    ClassBuilder<A>(s, "Skeleton.AnimationState")
        .Method("SetAnimation",
                [](A& a, int track, std::string name, bool loop) { return a.SetAnimation(track, name, loop) != nullptr; })
        .Method("SetEmptyAnimation", [](A& a, int track, float mix) { return a.SetEmptyAnimation(track, mix) != nullptr; })
        .Method("ClearTrack", &A::ClearTrack)
        .Method("ClearTracks", &A::ClearTracks)
        .Method("GetCurrentName", [](A& a, int track) -> std::optional<std::string> {
            auto entry = a.GetCurrent(track);
            // A track with nothing on it gives nil, not an empty name.
            if (!entry) return std::nullopt;
            return entry->animation().name();
        });
}
void RegisterSkeleton(LuaState& s) {
    using K = skeleton::Skeleton;
    // skinName is an empty string, not nil, while no skin is set.
    ClassBuilder<K>(s, "Skeleton.Skeleton")
        .Method("SetSkin", [](K& k, std::string name) { return k.SetSkin(name); })
        .Method("SetToSetupPose", &K::SetToSetupPose)
        .Property("skinName", [](K& k) { return k.skin() ? k.skin()->name() : std::string(); })
        .Property("x", &K::x)
        .Property("y", &K::y)
        .Property("scaleX", &K::scaleX)
        .Property("scaleY", &K::scaleY);
}
// Members common to both skeleton components, written once. C must offer all the names used below;
// the "template" keyword is needed because the builder's type depends on C.
template <class C>
void SkeletonMembers(ClassBuilder<C>& b) {
    b.template Base<Component>()
        .Property("skeleton", &C::skeleton)
        .Property("AnimationState", &C::animationState)
        .Property("valid", &C::valid)
        .Property("initialSkinName", &C::initialSkinName)
        .Method("Initialize", &C::Initialize);
}
void RegisterWorldSkeleton(LuaState& s) {
    // The builder needs a name here because SkeletonMembers takes it by non-const reference, which
    // a temporary cannot bind to.
    ClassBuilder<skeleton::WorldSkeleton> b(s, "Skeleton.WorldSkeleton");
    SkeletonMembers(b);
}
void RegisterUISkeleton(LuaState& s) {
    ClassBuilder<skeleton::UISkeleton> b(s, "Skeleton.UISkeleton");
    SkeletonMembers(b);
}

}  // namespace

// Each string repeats the name its function gives the builder, so a rename has to touch both.
// Classes whose base is also in this table come after it, as RichText.WorldText and
// RichText.UIText do after RichText.TextComponent; keep that order when adding rows.
std::vector<BindEntry> PackageClasses() {
    return {
        {"RichText.TextComponent", RegisterTextComponent},
        {"RichText.WorldText", RegisterWorldText},
        {"RichText.UIText", RegisterUIText},
        {"RichText.TextInfo", RegisterTextInfo},
        {"RichText.TextUtilities", RegisterTextUtilities},
        {"RichText.LinkInfo", RegisterLinkInfo},
        {"Localization.LanguageSource", RegisterLanguageSource},
        {"Localization.LocalizationManager", RegisterLocalizationManager},
        {"Localization.ScriptTerms", RegisterScriptTerms},
        {"Lua.Debugger", RegisterDebugger},
        {"Lua.DebugInfo", RegisterDebugInfo},
        {"Skeleton.AnimationState", RegisterAnimationState},
        {"Skeleton.Skeleton", RegisterSkeleton},
        {"Skeleton.WorldSkeleton", RegisterWorldSkeleton},
        {"Skeleton.UISkeleton", RegisterUISkeleton},
        {"CrashReport.CrashReportAgent", RegisterCrashAgent},
        {"UIParticles.UIParticle", RegisterUIParticle},
        {"Lib.String", RegisterString},
        {"Lib.IntList", RegisterIntList},
        {"Lib.OptionDataList", RegisterOptionDataList},
    };
}

}  // namespace lua
