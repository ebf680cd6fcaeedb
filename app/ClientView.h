#pragma once
// What a terminal shows of the headless client: the start-up state, and the update
// screen's text line and progress bar whenever they change.
#include <string>

class ClientView {
public:
    explicit ClientView(bool enabled) : enabled_(enabled) {}
    // Called after every frame.
    void Frame(const std::string& state);
    // Files the update screen announced for download.
    int downloads() const { return downloads_; }

private:
    bool enabled_;
    std::string state_, text_;
    int percent_ = -1;
    int downloads_ = 0;
};
