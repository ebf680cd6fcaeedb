/*
 * Reveals a line of rich text step by step, rewriting the whole text component each time with the
 * part still to come made transparent. StartPlay clears the previous run, cuts the line into
 * characters and starts the PlayText coroutine, which extends builder_ and lets ShowStep compose
 * the output from it and the rest of line_. strIndex is the position they share: PlayText moves
 * it, ShowStep continues after it, and a value equal to lineLength() means finished.
 */
#include "presentation/ui/UITextTypeWriter.h"

#include "foundation/framedriver/YieldHelper.h"
#include "foundation/pools/StringBuilderPool.h"
#include "foundation/text/Utf16.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/TextLayout.h"

namespace BX::UI {
namespace {
constexpr const char* kHidden = "<alpha=#00>";
}

engine::RichText* UITextTypeWriter::CurrentText() {
    if (!currentText_.Get()) currentText_ = sceneObject()->GetComponent<engine::RichText>();
    return currentText_.Get();
}

bool UITextTypeWriter::Is(int index, char c) const {
    // Compares the first byte alone, which is enough for an ASCII c because no multi-byte UTF-8
    // character begins with one; an index outside the line answers false.
    return index >= 0 && index < lineLength() && line_[starts_[index]] == c;
}

std::string_view UITextTypeWriter::Char(int index) const {
    return std::string_view(line_).substr(starts_[index], starts_[index + 1] - starts_[index]);
}

void UITextTypeWriter::StopTyping() {
    if (routine_) StopCoroutine(routine_);
    routine_ = 0;
}

void UITextTypeWriter::RunCallback() {
    if (!DisplayCallback || calling_) return;
    calling_ = true;
    const auto callback = DisplayCallback;  // it may replace itself
    callback();
    calling_ = false;
}

void UITextTypeWriter::StartPlay(std::string text) {
    FinishDisplay();
    line_ = std::move(text);
    starts_.clear();
    for (size_t pos = 0; pos < line_.size();) {
        starts_.push_back(pos);
        BX::Text::Utf16::DecodeCodePoint(line_, pos);
    }
    // The end offset lets Char measure the last character too: "aé" gives 0, 1, 3 for its two
    // characters.
    starts_.push_back(line_.size());
    routine_ = StartCoroutine(PlayText());
}

void UITextTypeWriter::FinishDisplay() {
    StopTyping();
    strIndex = 0;
    line_.clear();
    starts_.clear();
    if (engine::RichText* t = CurrentText()) t->SetText("");
    builder_.clear();
}

void UITextTypeWriter::ForceFinish() {
    StopTyping();
    if (engine::RichText* t = CurrentText()) t->SetText(line_);
    builder_.clear();
    // Set before the callback, so IsDisplayFinished() already answers true inside it.
    strIndex = lineLength();
    RunCallback();
}

void UITextTypeWriter::SetInfoBg(engine::Image* infoBg, bool bgIsVariable) {
    BgIsVariable = bgIsVariable;
    CurrentTextHeight = 0;
    InfoBg = bgIsVariable ? infoBg : nullptr;
}

void UITextTypeWriter::SetInfoBgSize() {
    engine::Image* bg = InfoBg.Get();
    auto* rect = bg ? bg->sceneObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // A zero size stands for "not taken yet".
    if (oldInfoBgSize == engine::Vector2{}) oldInfoBgSize = rect->sizeDelta();
    const engine::RichText* text = CurrentText();
    const float h = text ? ui::TextLayout::PreferredSize(*text).y : 0;
    if (h == CurrentTextHeight) return;
    CurrentTextHeight = h;
    // With an old width of 300, a text height of 40 and a space of 90, the background becomes 300
    // by 130.
    rect->SetSizeDelta(BgIsVariable ? engine::Vector2{oldInfoBgSize.x, h + InfoBgSpaceHeight} : oldInfoBgSize);
}

void UITextTypeWriter::ShowStep() {
    const int n = lineLength();
    auto composed = BX::Pool::StringBuilderPool::Get();
    std::string& out = *composed;
    out = builder_;
    out += kHidden;
    for (int i = strIndex + 1; i < n; ++i) {
        out += Char(i);
        if (!Is(i, '<')) continue;
        while (i + 1 < n && !Is(i, '>')) out += Char(++i);
        out += kHidden;
    }
    if (engine::RichText* t = CurrentText()) t->SetText(out);
    BX::Pool::StringBuilderPool::Release(std::move(composed));
    SetInfoBgSize();
}

engine::Routine UITextTypeWriter::PlayText() {
    strIndex = 0;
    const int n = lineLength();
    while (strIndex < n) {
        builder_ += Char(strIndex);
        // A tag goes whole with the visible character after it; tags right after one
        // another go together, so no step shows a tag cut in two.
        while (Is(strIndex, '<')) {
            while (!Is(strIndex, '>') && strIndex < n - 1) builder_ += Char(++strIndex);
            // A tag that ends the line has no character after it to take along.
            if (strIndex >= n - 1) break;
            builder_ += Char(++strIndex);
        }
        ShowStep();
        co_yield BX::Yield::YieldHelper::GetWaitForSeconds(currentPause);
        ++strIndex;
    }
    // Cleared before the callback: a StartPlay from inside it must not stop the routine that is
    // still running, and the new id it stores must not be overwritten here.
    routine_ = 0;
    RunCallback();
}

}  // namespace BX::UI
