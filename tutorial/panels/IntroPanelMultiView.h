#pragma once
// A dialogue of several entries over an optional theatre backdrop. The scripts give the
// entries, the callbacks and the theatre flag, then Show(). Each click on the click
// target advances: it finishes the line being typed at once, shows the entry's next
// line, moves to the next entry, or, after the last, runs the finish callback once and
// hides the view. In theatre mode clicks count only after ShowTheaterDialog(). The skip
// button finishes the whole dialogue. When a character callback is set, each entry gets
// a fresh holder object under the picture node for the character the callback builds,
// mirrored (x scale -1) when the entry's IconPosIndex is 0; the characters of earlier
// entries are detached, their skeleton entries dropped and destroyed. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"
#include "presentation/ui/Empty4Raycast.h"
#include "tutorial/data/FtueTypes.h"
#include "tutorial/panels/IntroPanelViewExtention.h"

namespace varnelo {

class IntroPanelMultiView final : public engine::Component {
public:
    static constexpr float kTheaterPanelY = 405;
    static constexpr float kNormalPanelY = 115;

    using CharacterBuilder = std::function<void(engine::SceneObject* holder, const std::string& iconId)>;

    engine::Handle<engine::SceneObject> TheaterNode;
    engine::Handle<engine::SceneObject> TheaterCamera;  // read by no operation
    engine::Handle<IntroPanelViewExtention> IntroPanel;
    engine::Handle<engine::Button> DirectFinishBtn;
    std::vector<BX::FTUE::ShowIntroParam> IntroParamList;
    int32_t currentIntroIndex = 0;
    engine::Handle<BX::UI::Empty4RaycastWithClick> ClickableMask;
    std::function<void()> FinsihCallback;
    CharacterBuilder CharacterCallback;
    bool showTheater = false;
    bool theaterReady = false;

    void Show() { sceneObject()->SetActive(true); }
    void ShowTheaterDialog();
    void Hide();
    // A ShowMultiIntroParam in JSON; unreadable text is logged and leaves no entries.
    void BindDataWithString(const std::string& str);
    void BindData(const BX::FTUE::ShowMultiIntroParam& param) { IntroParamList = param.IntroParam; }
    void SetTheaterVisible(bool isVisible) { showTheater = isVisible; }
    void SetFinishCallback(std::function<void()> finishCallback) { FinsihCallback = std::move(finishCallback); }
    void SetCharacterCallback(CharacterBuilder characterCallback) { CharacterCallback = std::move(characterCallback); }
    void SetMaskClicable(bool isClickable);
    void OnMaskClick();
    // One advance; true when the dialogue has ended.
    bool DisplayText();
    void DirectFinish();

protected:
    void OnEnable() override;

private:
    void ShowCurrent();
    void Finish();
    void ResetIcon(bool isNew);

    bool skipWired_ = false;
};

}  // namespace varnelo
