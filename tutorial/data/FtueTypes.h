#pragma once
// The tutorial's records: the enumerations, the action and trigger records read from the
// tables, the saved progress records and the parameter records that actions carry as
// JSON texts. Plain data; the engine (tutorial/manager/) owns the behaviour.
//
// Records that are written or read as JSON list their fields, in declaration order, in a
// static Fields(self, visit) (tutorial/data/FtueJson.h walks it); fields that JSON never
// carries (callbacks, states) are left out of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BX::FTUE {

enum class FtueActionState : int32_t { NOT_START = 0, IN_PROGRESS = 1, FINISHED = 2 };
enum class FtueSequenceType : int32_t { IS_SEQUENCE = 0, NON_SEQUENCE = 1 };
enum class FtueTagType : int32_t { SKIP_TAG = 1, END_SECTION_TAG = 2, NORMAL_RECORD_TAG = 3 };
// The data's vocabulary; no operation reads these two.
enum class FtueActionTimeType : int32_t { FINISH_IMMIDIATE = 0, WAIT_FOR_TRIGGER = 1, WAIT_SOME_TIME = 2 };
enum class FtueTagActionType : int32_t { SKIP_ACTION = 1 };

class FtueState {
public:
    FtueActionState Value = FtueActionState::NOT_START;

    void SetState(FtueActionState value) { Value = value; }
    bool NotStart() const { return Value == FtueActionState::NOT_START; }
    bool IsInProgress() const { return Value == FtueActionState::IN_PROGRESS; }
    bool IsFinished() const { return Value == FtueActionState::FINISHED; }
};

// A named command with one text parameter.
struct ActionTrigger {
    std::string Name;
    std::string Param;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("Name", s.Name);
        v("Param", s.Param);
    }
};

// A named completion condition; the engine puts into Callback the operation that
// finishes the action. The helper may keep the trigger object after the action ended,
// so it is shared. JSON carries the name and parameter only.
struct CallbackTrigger : ActionTrigger {
    std::function<void()> Callback;
};

// One row of a section's action table. Actions are shared: a section's ActionList holds
// the same objects as the loader's action cache.
struct FtueAction {
    virtual ~FtueAction() = default;

    int32_t ID = 0;
    FtueState State;
    ActionTrigger StartAction;
    std::shared_ptr<CallbackTrigger> NextActionTrigger = std::make_shared<CallbackTrigger>();
    ActionTrigger FinishAction;
    std::string FinishActionActionParams;  // never filled by the loader
    int32_t RecordTag = 0;                 // 0: nothing recorded; else a FtueTagType value
    std::string OnTagAction;               // raw text of its column; read by no operation
    bool IsMaskInvisible = false;          // read by no operation
    float PreDelayTime = 0;
    float PostDelayTime = 0;  // read by no operation
    std::function<void()> Callback;  // set and read by no operation
    std::optional<ActionTrigger> PreActionTrigger;
    int32_t JumpID = 0;  // 0: none; else the ID of the action to go to after this one
};

using FtueActionList = std::vector<std::shared_ptr<FtueAction>>;

// Saved progress.
struct FtueActionTag {
    int32_t ActionId = 0;
    int32_t Tag = 0;  // a FtueTagType value

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("ActionId", s.ActionId);
        v("Tag", s.Tag);
    }
};

struct FtueSectionTag {
    std::string SectionName;
    bool IsFinish = false;
    std::vector<FtueActionTag> ActionTags;  // in the order they were recorded

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("SectionName", s.SectionName);
        v("IsFinish", s.IsFinish);
        v("ActionTags", s.ActionTags);
    }
};

// The tags are the manager's own objects (a section's Tag is the same object), so the
// collection holds them shared.
struct FtueSectionTagCollection {
    std::string CurrentSectionName;
    std::vector<std::shared_ptr<FtueSectionTag>> SectionTags;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("CurrentSectionName", s.CurrentSectionName);
        v("SectionTags", s.SectionTags);
    }
};

// Parameter records of the actions and panels.
struct HintTargetParam {
    int32_t PosX = 0, PosY = 0;     // anchored position of the free target frame
    int32_t Width = 0, Height = 0;  // its size

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("PosX", s.PosX);
        v("PosY", s.PosY);
        v("Width", s.Width);
        v("Height", s.Height);
    }
};

struct ShowHintParam {
    int32_t HintType = 0;    // which parts of the hint cell show; not 0 also lets clicks through
    int32_t ArrowIndex = 0;  // arrow anchor
    std::string HintTarget;  // what to frame
    int32_t TargetChild = -1;
    std::string SendMessage;  // message sent to the target
    HintTargetParam TargetParam;
    int32_t maskType = 0;  // 0: hole around the target; 2: dimming without a hole; else the mask only
    std::string SubChildPath;
    int32_t SubTargetChild = -1;  // read by no operation

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("HintType", s.HintType);
        v("ArrowIndex", s.ArrowIndex);
        v("HintTarget", s.HintTarget);
        v("TargetChild", s.TargetChild);
        v("SendMessage", s.SendMessage);
        v("TargetParam", s.TargetParam);
        v("maskType", s.maskType);
        v("SubChildPath", s.SubChildPath);
        v("SubTargetChild", s.SubTargetChild);
    }
};

struct SelectIntroParam {
    std::string OptionString;
    std::string ResultString;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("OptionString", s.OptionString);
        v("ResultString", s.ResultString);
    }
};

struct ShowIntroParam {
    int32_t PosIndex = 0;      // anchor of the dialogue panel
    int32_t IconPosIndex = 0;  // anchor of the character
    bool ShowHint = false;
    std::vector<ShowHintParam> HintParamArr;  // for the scripts
    ShowHintParam HintParam;                  // for the scripts
    std::string IntroText;                    // localisation terms joined by '|'
    std::string TitleText;                    // a localisation term
    std::string IconID;                       // icon sprite and character name
    bool IsLeft = false;
    bool BgIsVariable = false;
    SelectIntroParam SelectParam;  // for the scripts
    std::string AudioName;         // for the scripts

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("PosIndex", s.PosIndex);
        v("IconPosIndex", s.IconPosIndex);
        v("ShowHint", s.ShowHint);
        v("HintParamArr", s.HintParamArr);
        v("HintParam", s.HintParam);
        v("IntroText", s.IntroText);
        v("TitleText", s.TitleText);
        v("IconID", s.IconID);
        v("IsLeft", s.IsLeft);
        v("BgIsVariable", s.BgIsVariable);
        v("SelectParam", s.SelectParam);
        v("AudioName", s.AudioName);
    }
};

struct ShowMultiIntroParam {
    std::vector<ShowIntroParam> IntroParam;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("IntroParam", s.IntroParam);
    }
};

struct MoveCameraParam {
    int32_t OffsetX = 0, OffsetY = 0, TargetType = 0, TargetParam = 0;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("OffsetX", s.OffsetX);
        v("OffsetY", s.OffsetY);
        v("TargetType", s.TargetType);
        v("TargetParam", s.TargetParam);
    }
};

struct TaskGoToParam {
    int32_t GoToType = 0, Param1 = 0, Param2 = 0, Param3 = 0;

    template <class S, class V>
    static void Fields(S& s, V& v) {
        v("GoToType", s.GoToType);
        v("Param1", s.Param1);
        v("Param2", s.Param2);
        v("Param3", s.Param3);
    }
};

}  // namespace BX::FTUE
