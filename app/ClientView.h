#pragma once
// What a terminal shows of the headless client, one tagged line per change:
//   [state] UpdateState                        the start-up state
//   [screen] Dowloading file 1/2... 40%        the update screen's text line
//   [progress] [########............]  40%  0.4 of 1.0 MiB   its bar (bytes of the update)
//   [tip] Downloading assets failed. ... [Retry]   a prompt of the tip panel
// Other parts of the run print their own lines through Print, or add a watcher that
// looks at the game after every frame:
//   view.Watch([](ClientView& v) { if (changed) v.Print("music", "track 2"); });
// A disabled view prints nothing (watchers are not called).
#include <functional>
#include <string>
#include <vector>

namespace varnelo {
class GameUpdateMgr;
}

class ClientView {
public:
    explicit ClientView(bool enabled) : enabled_(enabled) {}
    bool enabled() const { return enabled_; }

    // Called after every frame.
    void Frame(const std::string& state);
    void Watch(std::function<void(ClientView&)> watcher) { watchers_.push_back(std::move(watcher)); }

    // "[tag] text"
    void Print(const std::string& tag, const std::string& text);
    // "[tip] text [button]"
    void Tip(const std::string& text, const std::string& button);

private:
    void Progress(const varnelo::GameUpdateMgr& screen, const std::string& state);

    bool enabled_;
    std::string state_, text_;
    int percent_ = -1;
    std::vector<std::function<void(ClientView&)>> watchers_;
};
