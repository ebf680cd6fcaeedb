/*
 * Collects registration functions that arrive in any order and hands them out in the fixed order
 * of the name table. Provide files each function under its name's position, and GetBindList then
 * walks the positions once, skips the empty ones and keeps the result. All of this works on one
 * shared state, and building the list closes it: entries provided later are refused. Every Provide
 * call therefore has to come before the first GetBindList.
 */
#include "shell/lua/BindCustom.h"

#include <array>
#include <optional>

#include "foundation/debug/Debug.h"

namespace {

// Bases before the classes derived from them; beyond that the order means nothing. The
// packages' and the class library's classes come first: the program's classes may build
// on them, never the other way round.
constexpr std::array<std::string_view, BindCustom::kClassCount> kNames = {
    // Packages and the class library (20).
    "RichText.TextComponent", "RichText.WorldText", "RichText.UIText", "RichText.TextInfo",
    "RichText.TextUtilities", "RichText.LinkInfo",
    "Skeleton.AnimationState", "Skeleton.Skeleton", "Skeleton.WorldSkeleton", "Skeleton.UISkeleton",
    "Localization.LanguageSource", "Localization.LocalizationManager", "Localization.ScriptTerms",
    "Lua.Debugger", "Lua.DebugInfo",
    "CrashReport.CrashReportAgent",
    "UIParticles.UIParticle",
    "Lib.String", "Lib.IntList", "Lib.OptionDataList",
    // Foundation runtime (13).
    "BXAnimatorExtension", "BXStringExtension", "BXTransformExtension",
    "BX.TimerData", "BX.TimerManager", "BX.StatisticResult", "BX.PerformanceManager", "BX.PerformanceMonitor",
    "BX.Util.TimeUtil", "BX.Util.Platform.PlatformUtil", "BX.FrameDriver.BXBehaviour", "BX.Yield.YieldHelper",
    "BX.Conf.GameConfig",
    // Content delivery and hot update (10).
    "BX.NetworkManager", "BX.FileManager", "BX.PoolManager", "BX.ResourceManager", "BX.BXResourcePath",
    "BX.Util.HashUtil", "BX.Util.NetworkUtil", "BX.Util.VFS",
    "BX.Template.TemplateBatchLoader", "BX.Template.TemplateLoader",
    // Game networking and SDK bridges (9).
    "QDSDKManager", "OpenADManager",
    "BX.Chat.ChatManager", "BX.Chat.ChannelTarget", "BX.Chat.MessageInfo", "BX.Chat.MessageSenderInfo",
    "BX.Network.SkynetClientManager", "BX.Network.SkynetManagerWrapper", "BX.Network.skynet.UdpMessage",
    // Game shell and Lua host (6).
    "varnelo.Lua.LuaFacade", "BX.Util.LuaUtil",
    "BxLuaComponentBase", "BxLuaComponent", "BxLuaSeldomComponent", "BxLuaSeldomComponentBase",
    // Presentation (42).
    "ITweener", "AlphaTween", "PositionTween", "PopUpPositionTween", "RotationTween", "ScaleTween",
    "BX.AudioManager", "BX.EngineAudioManager",
    "BX.Animation.SimpleBillboard",
    "BX.SpritePacker.SpritePackerManager", "Engine.UI.BXRuntimeImage",
    "BX.Render.PostProcessStack", "BX.Util.ShaderUtil",
    "Skeleton.SkeletonEntry", "Skeleton.SkeletonWrap",
    "GraphicsUtil", "varnelo.MaterialMgr",
    "BX.Util.TextureUtil", "BX.ScreenshotManager",
    "ToolUtil", "UIPanelUtility", "UITools.CenterOn",
    "Engine.UI.Empty4RaycastOnly", "Engine.UI.Empty4RaycastWithClick", "Engine.UI.BXDropdownItem",
    "Engine.UI.UITextTypeWriter",
    "Engine.UI.InfiniteScroll", "Engine.UI.InfiniteScroll.ScrollRectEvent", "Engine.UI.InfiniteHorizontalScroll",
    "Engine.UI.InfiniteVerticalScroll", "Engine.UI.InfiniteScrollArraySource", "Engine.UI.InfiniteScrollDelegateSource",
    "Engine.UI.InfiniteScrollDelegateExSource", "Engine.UI.InfiniteScrollTemplateSource",
    "Engine.UI.InfiniteScrollTemplateDelegateSource",
    "Engine.UI.BXButton", "Engine.UI.BXToggle", "Engine.UI.BXSlider", "Engine.UI.BXDropdown",
    "Engine.UI.BXDropdown.BXDropdownEvent", "Engine.UI.RaycastItemDrag", "Engine.UI.DragEvent",
    // The further UI widgets (12).
    "Engine.UI.BXImageBase", "Engine.UI.BXImage", "Engine.UI.BXImageCustom", "Engine.UI.BXSkewedImage",
    "Engine.UI.BXRawImage", "Engine.UI.WaterRawImage", "Engine.UI.BlurRawImage",
    "Engine.UI.BaseListBank", "Engine.UI.ListBank", "Engine.UI.ListBox", "Engine.UI.ListBoxClickEvent",
    "Engine.UI.ListPositionCtrl",
    // Tutorial (22).
    "BX.FTUE.FtueDataLoader", "BX.FTUE.FtueActionTag", "BX.FTUE.FtueAction", "BX.FTUE.ActionTrigger",
    "BX.FTUE.CallbackTrigger", "BX.FTUE.ShowMultiIntroParam", "BX.FTUE.SelectIntroParam", "BX.FTUE.ShowIntroParam",
    "BX.FTUE.ShowHintParam", "BX.FTUE.HintTargetParam", "BX.FTUE.MoveCameraParam", "BX.FTUE.TaskGoToParam",
    "BX.FTUE.FtueState", "BX.FTUE.FtueHelper", "BX.FTUE.FtueSection", "BX.FTUE.FtueManager",
    "varnelo.FTUE.VarneloFtueHelper", "BX.FTUE.FtuePanelView", "BX.FTUE.HintCellView",
    "varnelo.IntroPanelMultiView", "varnelo.IntroPanelViewExtention", "BX.FTUE.FTUEMask",
    // Shop map and characters (12).
    "WalkableTileDataManager", "TilemapUtil", "Map.TileMapWalkableViewer",
    "Map.MapPointEventListener", "Map.MapCameraController", "BX.CameraController",
    "Map.MapDataExport", "Map.AreaData", "Map.MapLockedAreaDataManager",
    "FurnitureArrangeStateManager", "FurniturePointEventListener", "CharacterSkeletonAnimationController",
};

// Index i of registrations belongs to kNames[i], which is what turns arrival order into list
// order. An empty function marks a name that nothing has provided yet.
struct Slots {
    std::array<lua::Registration, BindCustom::kClassCount> registrations;
    std::optional<std::vector<lua::Registration>> list;  // made by the first GetBindList
};

// A function-local static is built at first use, so the state is ready however early the first
// Provide call comes.
Slots& State() {
    static Slots slots;
    return slots;
}

}  // namespace

// The array's size is fixed at kClassCount, so one name too many fails to compile, while one too
// few would leave an empty name at the end. Adding or removing a class means changing both the
// constant and the table.
std::span<const std::string_view> BindCustom::ClassNames() { return kNames; }

// Compares the whole name, case included, in a linear scan. "RichText.TextComponent" gives 0 and
// "Lib.String" gives 17. The scan runs once per provided entry, not per script call.
int BindCustom::IndexOf(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Takes the vector by value so that the functions can be moved out of it. Each entry is judged
// alone: a refused one is logged and the loop goes on with the next.
void BindCustom::Provide(std::vector<BindEntry> entries) {
    Slots& s = State();
    for (BindEntry& e : entries) {
        const int i = IndexOf(e.name);
        // Tested first, because once the list exists even a valid entry could no longer get into
        // it; storing it would only make Missing disagree with the list.
        if (s.list) {
            BX::Debug::LogErrorFormat("[BindCustom] {0} comes after the list was made; it is ignored", std::string(e.name));
        } else if (i < 0) {
            // A negative index has to be caught here, before the branches below use it as an array
            // position.
            BX::Debug::LogErrorFormat("[BindCustom] {0} is not a class of the list; it is ignored", std::string(e.name));
        } else if (s.registrations[static_cast<size_t>(i)] || !e.registration) {
            // The first function given for a name wins. An empty function is refused too and
            // leaves its slot open, so a later entry with a real one can still fill it.
            BX::Debug::LogErrorFormat("[BindCustom] {0} is given twice or empty; the later one is ignored",
                                      std::string(e.name));
        } else {
            s.registrations[static_cast<size_t>(i)] = std::move(e.registration);
        }
    }
}

// Returns a reference into the static state. Since the list is not changed after it is made, the
// reference stays good for later callers.
const std::vector<lua::Registration>& BindCustom::GetBindList() {
    Slots& s = State();
    if (!s.list) {
        // From here on Provide refuses entries, even when the list turns out empty, because the
        // test is whether the optional holds a vector and not whether that vector has elements.
        s.list.emplace();
        s.list->reserve(kClassCount);
        std::string missing;
        for (size_t i = 0; i < kClassCount; ++i) {
            // Copied, not moved: Missing tests these same slots, and emptied ones would be
            // reported as never provided.
            if (s.registrations[i])
                s.list->push_back(s.registrations[i]);
            else
                missing += (missing.empty() ? "" : ", ") + std::string(kNames[i]);
        }
        // The count comes from the gap in the list: with 143 functions collected out of 146, the
        // message says 3 and then names them, separated by commas. It is logged once, as later
        // calls skip this block.
        if (!missing.empty())
            BX::Debug::LogErrorFormat("[BindCustom] nothing registers {0} of the {1} classes, so scripts will not find them: {2}",
                                      static_cast<int>(kClassCount - s.list->size()), static_cast<int>(kClassCount), missing);
    }
    return *s.list;
}

// Reads the slots directly and does not make the list, so it can be called between Provide calls
// to see what is still open.
std::vector<std::string_view> BindCustom::Missing() {
    std::vector<std::string_view> out;
    const Slots& s = State();
    for (size_t i = 0; i < kClassCount; ++i)
        if (!s.registrations[i]) out.push_back(kNames[i]);
    return out;
}

// Works on its argument alone: names are dropped without being checked against the table,
// duplicates and empty functions pass through, and the shared state is untouched. The caller must
// therefore put base classes before derived ones itself.
std::vector<lua::Registration> BindCustom::RegistrationsOf(std::vector<BindEntry> entries) {
    std::vector<lua::Registration> out;
    out.reserve(entries.size());
    for (BindEntry& e : entries) out.push_back(std::move(e.registration));
    return out;
}
