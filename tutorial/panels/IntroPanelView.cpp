/*
 * Splits an entry's text into lines, types them one at a time and keeps voice, music volume,
 * character and finish marker in step. BindData loads an entry and resets the line index;
 * DisplayText then starts a line, and the index moves on when OnLineDisplayed runs, normally from
 * the typewriter's callback set in Awake. A voice clip lowers the music and starts a coroutine
 * that raises it again; disabling the panel raises it at once. Binding has to come before
 * enabling, because enabling calls DisplayText straight away.
 */
#include "tutorial/panels/IntroPanelView.h"

#include "content/pools/PoolManager.h"
#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "platform/engine/Localization.h"
#include "presentation/audio/AudioManager.h"
#include "tutorial/panels/HintCellView.h"

namespace BX::FTUE {

void IntroPanelView::Awake() {
    FillAnchorList(IntroCharactorPosList, IntroCharactorPosObj.Get());
    // Both callbacks capture a handle and check it on each call, so one that fires after the panel
    // is gone does nothing.
    const engine::Handle<IntroPanelView> self(this);
    if (UI::UITextTypeWriter* typer = IntroText.Get())
        typer->DisplayCallback = [self] {
            if (IntroPanelView* p = self.Get()) p->OnLineDisplayed();
        };
    if (engine::Button* skip = directFinishBtn.Get())
        skip->onClick.AddListener([self] {
            if (IntroPanelView* p = self.Get()) p->DirectFinish();
        });
}

void IntroPanelView::Hide() {
    if (UI::UITextTypeWriter* typer = IntroText.Get()) typer->FinishDisplay();
    sceneObject()->SetActive(false);
}

void IntroPanelView::MoveToAnchor(engine::SceneObject* child,
                                  const std::vector<engine::Handle<engine::SceneObject>>& anchors, int32_t pos,
                                  const char* error) {
    // An empty anchor list is skipped without a log; a null anchor or a missing child is logged
    // with the position.
    if (anchors.empty()) return;
    engine::SceneObject* anchor = AnchorAt(anchors, pos);
    if (anchor && child)
        PlaceAtAnchor(*child, *anchor);
    else
        Debug::LogErrorFormat(error, pos);
}

void IntroPanelView::SetCharatorPos(int32_t pos) {
    // Filled here as well as in Awake, so binding an entry does not depend on Awake having run.
    FillAnchorList(IntroCharactorPosList, IntroCharactorPosObj.Get());
    engine::Image* picture = IntroCharactor.Get();
    MoveToAnchor(picture ? picture->sceneObject() : nullptr, IntroCharactorPosList, pos,
                 "[IntroPanelView] Wrong parent index for IntroCharactor! {0}");
}

void IntroPanelView::SetText(const std::string& textList, bool BgIsVariable) {
    TextToBeDisplayed.clear();
    size_t start = 0;
    // An empty text has no lines (nothing to type, nothing to skip).
    while (!textList.empty()) {
        // For "a|b", the first pass finds the bar at 1, stores "a" and sets start to 2; the second
        // finds no bar, stores "b" and stops. A trailing bar, as in "a|", yields a last line that
        // is empty.
        size_t bar = textList.find('|', start);
        TextToBeDisplayed.push_back(textList.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    currentDislayIndex = 0;
    if (UI::UITextTypeWriter* typer = IntroText.Get()) {
        typer->SetInfoBg(IntroBg.Get(), BgIsVariable);
        typer->FinishDisplay();
    }
}

void IntroPanelView::SetIntroIcon(const std::string& iconId, bool isLeft) {
    engine::Image* left = imgIntroIconLelf.Get();
    engine::Image* right = imgIntroIconRight.Get();
    // One side shows at a time, yet both get the same sprite. Without a resource manager the
    // sprite is null, which clears the old picture.
    if (left) left->sceneObject()->SetActive(isLeft);
    if (right) right->sceneObject()->SetActive(!isLeft);
    ResourceManager* rm = ResourceManager::Instance();
    auto sprite = rm ? rm->LoadSprite(strIntroImagePath, iconId, true) : nullptr;
    if (left) left->sprite = sprite;
    if (right) right->sprite = sprite;
}

void IntroPanelView::SetTitle(bool hasTitle, const std::string& text) {
    engine::Text* title = TitleText.Get();
    if (!title) return;
    if (engine::Transform* parent = title->transform().parent()) parent->sceneObject()->SetActive(hasTitle);
    title->SetText(text);
}

void IntroPanelView::ReturnCharactersToPools() {
    engine::SceneObject* holder = IntroCharactorRoot.Get();
    if (!holder || holder->transform().childCount() == 0) return;
    // A snapshot first: an object no pool lent is destroyed only at the end of the frame
    // and stays under the holder until then, so a loop on the holder's children would
    // never end.
    std::vector<engine::Handle<engine::SceneObject>> children;
    for (engine::Transform* child : holder->transform().children()) children.emplace_back(child->sceneObject());
    PoolManager* pools = PoolManager::Instance();
    // Each handle is resolved just before use, since returning one object may already have removed
    // another.
    for (const auto& child : children)
        if (engine::SceneObject* o = child.Get()) {
            if (pools)
                pools->ReturnTransformToPool(&o->transform());
            else
                engine::Destroy(o);
        }
}

void IntroPanelView::BindData(const ShowIntroParam& param) {
    SetCharatorPos(param.IconPosIndex);
    SetText(param.IntroText, param.BgIsVariable);
    if (!strIntroImagePath.empty()) SetIntroIcon(param.IconID, param.IsLeft);
    SetTitle(!param.TitleText.empty(), engine::Localization::GetTranslation(param.TitleText).value_or(""));
    currentDislayIndex = 0;
    NeedShowHint = param.ShowHint;
    // An entry without an IconID stops here, so the figure from the entry before keeps its place
    // in the holder and its visibility.
    if (param.IconID.empty()) return;
    ReturnCharactersToPools();
    if (engine::Image* picture = IntroCharactor.Get()) picture->sceneObject()->SetActive(!IsAnimatedCharactor);
    if (engine::SceneObject* holder = IntroCharactorRoot.Get()) holder->SetActive(IsAnimatedCharactor);
}

void IntroPanelView::ShowFinishTag(bool show) {
    engine::Image* tag = FinishTagImg.Get();
    if (tag && tag->sceneObject()->activeSelf() != show) tag->sceneObject()->SetActive(show);
}

// With two lines, the index goes 0, 1, 2 as each finishes typing. The marker appears as it reaches
// 2, but true comes only from the next call, so the reader gets one more advance to read the last
// line.
bool IntroPanelView::DisplayText() {
    ShowFinishTag(false);
    const int32_t lines = static_cast<int32_t>(TextToBeDisplayed.size());
    if (currentDislayIndex >= lines) {
        ShowFinishTag(true);
        return true;
    }
    const std::string& key = TextToBeDisplayed[static_cast<size_t>(currentDislayIndex)];
    UI::UITextTypeWriter* typer = IntroText.Get();
    std::optional<std::string> text = engine::Localization::GetTranslation(key);
    if (!text) {
        // A term without a text counts as displayed at once.
        if (typer)
            typer->ForceFinish();
        else
            OnLineDisplayed();
    } else if (!typer) {
        OnLineDisplayed();
    } else if (typer->IsDisplayFinished()) {
        typer->StartPlay(*text);
        PlayVoice(key);
    } else {
        // The line is still being typed, so this call only speeds it up; the index stays until the
        // typing ends.
        typer->SetSpeed(kSpeedUpPause);
    }
    return false;
}

void IntroPanelView::PlayVoice(const std::string& key) {
    ResourceManager* rm = ResourceManager::Instance();
    if (!rm || !rm->Exists(SOUNDFOLDER + key + ".mp3")) return;
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    // The name is shared by all panels, so a new voice also fades out one that another panel
    // started.
    if (!prevoiusEffectName.empty()) audio->StopOneEffect(prevoiusEffectName, nullptr, false, 0.5f);
    prevoiusEffectName = key;
    engine::Handle<audio::AudioSource> source = audio->PlayEffect(key + ".mp3", 1, false, "Sound/Effect/", false);
    if (source.Get()) playAudioEffect.push_back(source);
    // The music must be lowered before the coroutine starts, because that routine gives up at once
    // when it finds the volume at 1.
    if (audio->GetMusicVolume() != kVoiceMusicVolume) audio->SetMusicVolume(kVoiceMusicVolume);
    // Drops the wait begun for the voice before, leaving a single coroutine in charge of restoring
    // the music.
    StopAllCoroutines();
    StartCoroutine(RecoveryBackgroundMusicVlume());
}

void IntroPanelView::OnLineDisplayed() {
    ++currentDislayIndex;
    if (currentDislayIndex >= static_cast<int32_t>(TextToBeDisplayed.size())) ShowFinishTag(true);
}

void IntroPanelView::ForceSkip() {
    if (UI::UITextTypeWriter* typer = IntroText.Get()) typer->ForceFinish();
}

void IntroPanelView::DirectFinish() {
    if (TextToBeDisplayed.empty()) return;
    if (UI::UITextTypeWriter* typer = IntroText.Get()) typer->ForceFinish();
    // Set after ForceFinish, so that any step the typewriter's callback made is overwritten and
    // the index equals the line count. DisplayText then takes its finished branch and shows the
    // marker.
    currentDislayIndex = static_cast<int32_t>(TextToBeDisplayed.size());
    DisplayText();
}

bool IntroPanelView::IsPlayingEffect() const {
    // A handle whose source no longer exists counts as silent, so it cannot hold the music down.
    for (const auto& h : playAudioEffect)
        if (const audio::AudioSource* s = h.Get(); s && s->isPlaying()) return false;
    return true;
}

engine::Routine IntroPanelView::RecoveryBackgroundMusicVlume() {
    AudioManager* audio = AudioManager::Instance();
    if (!audio || audio->GetMusicVolume() == 1 || prevoiusEffectName.empty()) co_return;
    while (!IsPlayingEffect()) co_yield nullptr;
    // Looked up again because the wait can span many frames and the manager found at the start may
    // be gone.
    if (AudioManager* now = AudioManager::Instance()) now->SetMusicVolume(1);
}

void IntroPanelView::OnDisable() {
    // Stopping the coroutines also cancels a pending music recovery, so the volume has to be
    // restored here directly.
    StopAllCoroutines();
    if (AudioManager* audio = AudioManager::Instance()) audio->SetMusicVolume(1);
}

}  // namespace BX::FTUE
