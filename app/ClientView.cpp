#include "app/ClientView.h"

#include <cmath>
#include <cstdio>

#include "content/update/GameUpdateMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

void ClientView::Frame(const std::string& state) {
    if (!enabled_) return;
    if (state != state_) {
        state_ = state;
        std::printf("[state] %s\n", state.c_str());
    }
    engine::SceneObject* panel = engine::Engine::Current().Find(varnelo::GameUpdateMgr::kPanelPath);
    auto* screen = panel ? panel->GetComponent<varnelo::GameUpdateMgr>() : nullptr;
    if (!screen) return;
    if (screen->totalFile() > downloads_) downloads_ = screen->totalFile();
    if (screen->stateText && screen->stateText->text() != text_) {
        text_ = screen->stateText->text();
        if (!text_.empty()) std::printf("[screen] %s\n", text_.c_str());
    }
    if (screen->progressBar) {
        const engine::Slider& bar = *screen->progressBar;
        float span = bar.maxValue() - bar.minValue();
        int percent = span > 0 ? static_cast<int>(std::lround(100 * (bar.value() - bar.minValue()) / span)) : 0;
        // One line per step of the 20-cell bar, not per percent.
        if (percent / 5 != percent_ / 5 || (percent_ < 0 && percent >= 0)) {
            percent_ = percent;
            std::string cells(percent / 5, '#');
            cells.resize(20, '.');
            std::printf("[progress] [%s] %3d%%\n", cells.c_str(), percent);
        }
    }
    std::fflush(stdout);
}
