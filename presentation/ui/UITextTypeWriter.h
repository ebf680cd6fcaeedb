#pragma once
// BX::UI::UITextTypeWriter: shows a rich text character by character (markup tags whole,
// with the visible character after them), keeping the rest of the text laid out but
// transparent so line breaks and size stay as they will end; it can grow a background
// image with the text and tells the end of the display.
//
// A display step appends the next character of the line to the shown part; at a "<" it
// appends up to the tag's ">" (or the end), then any tags that follow at once, then the
// character after them. The shown text is the shown part, "<alpha=#00>", and the rest of
// the line with "<alpha=#00>" again after each tag in it. Then the background is resized
// and the routine waits `currentPause` (YieldHelper's rounding: hundredths; 0 is the next
// frame) before the next step; after the last it runs DisplayCallback. The first step
// runs inside StartPlay. Characters are code points of the UTF-8 line (strIndex counts
// them). The callback runs once per end: ForceFinish stops the routine, and a callback
// that finishes the display again from inside is not called back a second time.
// `pause` is offered to scripts and read by nothing here; `currentPause` keeps its value
// across texts. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/RichText.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace BX::UI {

class UITextTypeWriter : public engine::Component {
public:
    float pause = 0.1f;
    std::function<void()> DisplayCallback;
    float CurrentTextHeight = 0;  // the text's preferred height at the last resize
    engine::Handle<engine::Image> InfoBg;
    bool BgIsVariable = false;
    float InfoBgSpaceHeight = 90;
    engine::Vector2 oldInfoBgSize;  // taken at the first resize
    int strIndex = 0;
    float currentPause = 0;

    // The rich text that shows the output, looked up on this object while absent.
    engine::RichText* CurrentText();
    const std::string& line() const { return line_; }
    const std::string& builder() const { return builder_; }
    int lineLength() const { return static_cast<int>(starts_.empty() ? 0 : starts_.size() - 1); }

    void StartPlay(std::string text);
    // Stops, clears the text and the line: finished, showing nothing.
    void FinishDisplay();
    // Stops and shows the whole line (finished), then runs DisplayCallback.
    void ForceFinish();
    bool IsDisplayFinished() const { return strIndex == lineLength() || line_.empty(); }
    void SpeedUpDisplay() { currentPause = 0.01f; }
    void SetSpeed(float seconds) { currentPause = seconds; }
    void SetInfoBg(engine::Image* infoBg, bool bgIsVariable);
    void SetInfoBgSize();

    void OnDisable() override { StopTyping(); }

private:
    engine::Routine PlayText();
    void StopTyping();
    bool Is(int index, char c) const;
    std::string_view Char(int index) const;
    void ShowStep();
    void RunCallback();

    engine::Handle<engine::RichText> currentText_;
    std::string line_;
    std::vector<size_t> starts_;  // byte offset of each character, then the end
    std::string builder_;
    engine::RoutineId routine_ = 0;
    bool calling_ = false;
};

}  // namespace BX::UI
