/*
 * Finds the update screen after each frame and decides whether the run goes on. A prompt counts as
 * new when none was showing or when its text or caption changed; that announces it and restarts
 * its wait. A key or the automatic retry then presses the button, and without either the run ends.
 */
#include "app/ClientPrompt.h"

#include <cstdio>

#include "app/ClientView.h"
#include "content/update/GameUpdateMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/UI.h"

varnelo::GameUpdateMgr* FindUpdateScreen() {
    engine::Engine* e = engine::Engine::TryCurrent();
    engine::SceneObject* panel = e ? e->Find(varnelo::GameUpdateMgr::kPanelPath) : nullptr;
    return panel ? panel->GetComponent<varnelo::GameUpdateMgr>() : nullptr;
}

// Shared by the key and the automatic retry; only the latter uses up a retry.
void ClientPrompt::Press(varnelo::GameUpdateMgr& screen) {
    ++pressed_;
    showing_ = false;  // the same text shown again later is a new prompt
    if (screen.TipButton) screen.TipButton->Click();
}

bool ClientPrompt::Frame(ClientView& view, double now, int key, bool interactive) {
    if (key == 'q' || key == 'Q') {
        view.Print("keys", "q: quit");
        return false;
    }
    varnelo::GameUpdateMgr* screen = FindUpdateScreen();
    bool on = screen && screen->TipPanel && screen->TipPanel->activeSelf();
    if (!on) {
        showing_ = false;
        return true;
    }
    std::string text = screen->TipContent ? screen->TipContent->text() : std::string();
    std::string button = screen->TipButtonText ? screen->TipButtonText->text() : std::string();
    if (!showing_ || text != text_ || button != button_) {
        showing_ = true;
        text_ = std::move(text);
        button_ = std::move(button);
        since_ = now;
        retryable_ = screen->tipOffersRetry();
        view.Tip(text_, button_);
        if (retryable_ && retriesLeft_ > 0) {
            char line[160];
            std::snprintf(line, sizeof line, "pressing %s in %g s (%d left)", button_.c_str(), retryAfter_, retriesLeft_);
            view.Print("retry", line);
        }
        if (interactive) view.Print("keys", "r: " + button_ + ", q: quit");
    }
    // Checked before the countdown, so a person can press early.
    if ((key == 'r' || key == 'R') && interactive) {
        Press(*screen);
        return true;
    }
    if (retryable_ && retriesLeft_ > 0) {
        // With a wait of 1 s, a prompt first seen at 12.0 is pressed in the first frame at or
        // after 13.0.
        if (now - since_ >= retryAfter_) {
            --retriesLeft_;
            Press(*screen);
        }
        return true;
    }
    // Nobody can answer it: the run ends on the prompt.
    return interactive;
}
