#include "app/ClientView.h"

#include <cmath>
#include <cstdio>

#include "app/ClientPrompt.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/engine/UI.h"

void ClientView::Print(const std::string& tag, const std::string& text) {
    if (!enabled_) return;
    std::printf("[%s] %s\n", tag.c_str(), text.c_str());
    std::fflush(stdout);
}

void ClientView::Tip(const std::string& text, const std::string& button) { Print("tip", text + " [" + button + "]"); }

void ClientView::Frame(const std::string& state) {
    if (!enabled_) return;
    if (state != state_) {
        state_ = state;
        Print("state", state);
    }
    if (varnelo::GameUpdateMgr* screen = FindUpdateScreen()) {
        if (screen->stateText && screen->stateText->text() != text_) {
            text_ = screen->stateText->text();
            if (!text_.empty()) Print("screen", text_);
        }
        Progress(*screen, state);
    }
    for (auto& watcher : watchers_) watcher(*this);
}

void ClientView::Progress(const varnelo::GameUpdateMgr& screen, const std::string& state) {
    if (!screen.progressBar) return;
    const engine::Slider& bar = *screen.progressBar;
    float span = bar.maxValue() - bar.minValue();
    // Rounded down: 100% only once every byte is in (a last small file would show 100% early).
    int percent = span > 0 ? static_cast<int>(std::floor(100 * (bar.value() - bar.minValue()) / span)) : 0;
    // One line per step of the 20-cell bar, not per percent; the first bytes show at once.
    bool step = percent / 5 != percent_ / 5 || (percent_ <= 0 && percent > 0) || percent_ < 0;
    if (!step) return;
    percent_ = percent;
    std::string cells(static_cast<size_t>(percent / 5), '#');
    cells.resize(20, '.');
    char line[160];
    int n = std::snprintf(line, sizeof line, "[%s] %3d%%", cells.c_str(), percent);
    // While the update downloads, the bar is its bytes: say how many.
    if (state == "UpdateState" && screen.totalMegabytes() > 0 && n > 0) {
        bool small = screen.totalMegabytes() < 1;  // a small update in KiB, not "0.0 of 0.0"
        float scale = small ? 1024.0f : 1.0f;
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "  %.1f of %.1f %s", screen.downloadedMegabytes() * scale,
                      screen.totalMegabytes() * scale, small ? "KiB" : "MiB");
    }
    Print("progress", line);
}
