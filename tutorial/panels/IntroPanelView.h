#pragma once
// The character dialogue panel: it types an entry's lines (localisation terms joined by
// '|') one after another with the typewriter, plays a voice clip for a line when one
// exists (the music is lowered to 0.5 while voices play and comes back to 1), shows a
// title, a still or animated character at one of its anchors, side icons and a finish
// marker after the last line. DisplayText runs when the panel is enabled and on every
// advance: it starts the next line, or speeds up the one being typed (0.01 s a
// character), and answers true once every line is shown. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Image.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"
#include "presentation/ui/UITextTypeWriter.h"
#include "tutorial/data/FtueTypes.h"

namespace BX::FTUE {

class IntroPanelView : public engine::Component {
public:
    static constexpr float kSpeedUpPause = 0.01f;
    static constexpr float kVoiceMusicVolume = 0.5f;

    engine::Handle<engine::Image> IntroBg;
    engine::Handle<UI::UITextTypeWriter> IntroText;
    engine::Handle<engine::Text> TitleText;  // its parent node shows only with a title
    engine::Handle<engine::Image> IntroCharactor;
    engine::Handle<engine::SceneObject> IntroCharactorPosObj;
    engine::Handle<engine::SceneObject> IntroCharactorRoot;  // holder of an animated character
    bool IsAnimatedCharactor = false;
    std::vector<engine::Handle<engine::SceneObject>> IntroCharactorPosList;
    bool NeedShowHint = false;
    engine::Handle<engine::Image> FinishTagImg;
    std::vector<std::string> TextToBeDisplayed;
    engine::Handle<engine::Image> imgIntroIconLelf, imgIntroIconRight;
    std::string strIntroImagePath;  // sprite atlas of the side icons; empty: no icons
    engine::Handle<engine::Button> directFinishBtn;
    int32_t currentDislayIndex = 0;  // lines fully shown
    static inline std::string prevoiusEffectName;  // the voice played last, by any panel
    std::string SOUNDFOLDER;                        // where voice clips are looked for
    std::vector<engine::Handle<audio::AudioSource>> playAudioEffect;

    void Show() { sceneObject()->SetActive(true); }
    void Hide();
    virtual void BindData(const ShowIntroParam& param);
    // Moves the still picture to anchor `pos` (0 <= pos < anchors, else logged).
    void SetCharatorPos(int32_t pos);
    void SetText(const std::string& textList, bool BgIsVariable);
    void SetIntroIcon(const std::string& iconId, bool isLeft);
    bool DisplayText();
    void ForceSkip();
    void DirectFinish();
    // True when none of the voices played is still playing.
    bool IsPlayingEffect() const;
    engine::Routine RecoveryBackgroundMusicVlume();

protected:
    void Awake() override;
    void OnEnable() override { DisplayText(); }
    void OnDisable() override;

    // Hands every object under IntroCharactorRoot back to the scene-object pools.
    void ReturnCharactersToPools();
    // The title's parent node shows exactly when there is a title; the title shows `text`.
    void SetTitle(bool hasTitle, const std::string& text);
    // Moves `child` to anchor `pos` of `anchors`, or logs `error` with `pos`.
    static void MoveToAnchor(engine::SceneObject* child, const std::vector<engine::Handle<engine::SceneObject>>& anchors,
                             int32_t pos, const char* error);

private:
    void OnLineDisplayed();
    void ShowFinishTag(bool show);
    void PlayVoice(const std::string& key);
};

}  // namespace BX::FTUE
