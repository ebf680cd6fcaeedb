#pragma once
// The headless client: one engine booted on the first scene of a content folder, with
// the application's built-in resources, the scripts' source and the scene files wired.
// The executable runs it to a frame or time limit; the end-to-end tests step it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ClientPrompt.h"
#include "app/InputReplay.h"
#include "app/ClientSummary.h"
#include "app/ClientView.h"
#include "app/TerminalKeys.h"

namespace engine {
class Engine;
}

struct ClientOptions {
    std::string content = "demo";  // Configuration.json, Scenes/, StreamingAssets/Bundles/
    std::string data;              // persistent data; empty: a folder under the temp folder
    std::string updateUrl;         // replaces "HotUpdate" when set
    std::string scene = "Start";
    int frames = 0;                // 0: no frame limit
    double seconds = 0;            // 0: no time limit (fixed-step: game seconds)
    bool fixedStep = false;        // frames of 1/30 s as fast as possible, on a driven clock
    bool view = true;              // print the terminal view
    bool stopAtMap = false;        // end the run at the first frame of the map state
    int logLevel = 0;              // console log level: 0 info, 1 warning, 2 error
    int retries = 0;               // update prompts answered by pressing Retry, unattended
    double retryAfter = 1;         // seconds of the run a prompt shows before that press
    bool keys = false;             // read r (the prompt's button) and q (quit) from a terminal
    bool trace = false;            // before each frame, "[frame] N <state> update=<stage> ..."
    bool frameGate = false;        // before each frame, wait for one byte on standard input
                                   // (a test's handle on the moment; end of input lifts it)
    std::string input;             // a script of taps, drags and long presses (InputReplay.h),
                                   // replayed from the map state on; empty: none
};

class ClientHost {
public:
    explicit ClientHost(ClientOptions options);
    ~ClientHost();

    // Makes the engine, registers what the application ships and loads the first scene;
    // false (logged) when the content folder cannot be used.
    bool Boot();
    // One frame: 1/30 s on the driven clock, or paced to 30 per second on the real one.
    void Frame();
    // Frames until a limit, a quit request, the boot component's end, q, or an update
    // prompt nobody can answer. True when the map state was reached.
    bool Run();
    // Ends the application (quit signal, objects destroyed).
    void Quit();

    // "SplashState", "UpdateState", "LoadingState", "MapState" or "none".
    static std::string StateName();
    engine::Engine& engine() { return *engine_; }
    ClientView& view() { return view_; }
    // The update screen's prompt as the run last saw it (showing: the run ended on it).
    const ClientPrompt& prompt() const { return prompt_; }
    // The summary's entries after the run: the bundle version in force, files downloaded
    // and installed, then whatever the added sources set (called in the order added).
    void AddSummarySource(std::function<void(ClientSummary&)> source) { summarySources_.push_back(std::move(source)); }
    std::string SummaryLine();
    // Called once, right after the first frame of the map state (with or without the
    // view), in the order added: where a piece of the run sets up what it shows there.
    void AtMapState(std::function<void(ClientHost&)> hook) { mapStateHooks_.push_back(std::move(hook)); }
    int frames() const { return frames_; }
    int mapFrame() const { return mapFrame_; }     // -1 until the map state
    double mapSeconds() const { return mapSeconds_; }

private:
    double Elapsed() const;
    void Trace() const;
    bool LoadInput();
    void FeedInput();

    ClientOptions o_;
    std::unique_ptr<engine::Engine> engine_;
    ClientView view_;
    ClientPrompt prompt_;
    std::unique_ptr<TerminalKeys> keys_;
    ClientSummary summary_;
    std::vector<std::function<void(ClientSummary&)>> summarySources_;
    std::vector<std::function<void(ClientHost&)>> mapStateHooks_;
    std::unique_ptr<InputReplay> input_;
    int frames_ = 0, mapFrame_ = -1;
    double mapSeconds_ = 0, mapGameTime_ = 0;
    double start_ = 0, last_ = 0;
};
