#pragma once
// How the headless client answers the update screen's tip panel (an update error with
// its Retry button, or the forced update with its Update button). Each prompt is
// announced once through the view. An error's Retry is pressed after `retryAfter`
// seconds of the run while `retries` automatic presses are left; at a terminal, r
// presses the prompt's button and q ends the run. A prompt that nobody can answer (no
// presses left and no terminal) ends the run at once.
#include <string>

class ClientView;
namespace varnelo {
class GameUpdateMgr;
}

// The update screen on "UIRoot/UpdatePanel" while that panel is active, else null.
varnelo::GameUpdateMgr* FindUpdateScreen();

class ClientPrompt {
public:
    ClientPrompt(int retries, double retryAfter) : retriesLeft_(retries), retryAfter_(retryAfter) {}

    // After every frame. now: the run's clock in seconds; key: a key pressed, or -1;
    // interactive: someone at a terminal can press keys. false: the run should end.
    bool Frame(ClientView& view, double now, int key, bool interactive);

    // A prompt is on the screen now; its text and button caption.
    bool showing() const { return showing_; }
    const std::string& text() const { return text_; }
    const std::string& button() const { return button_; }
    int pressed() const { return pressed_; }

private:
    void Press(varnelo::GameUpdateMgr& screen);

    int retriesLeft_;
    double retryAfter_;
    bool showing_ = false;
    bool retryable_ = false;
    std::string text_, button_;
    double since_ = 0;
    int pressed_ = 0;
};
