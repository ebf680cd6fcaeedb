#pragma once
// Single key presses from the terminal the client runs in: while one lives, a terminal
// on standard input is switched to unbuffered, unechoed input (restored when it goes, at
// exit, and on the signals that end the process). Without a terminal it reads nothing.
class TerminalKeys {
public:
    TerminalKeys();
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // Standard input is a terminal: someone can answer a prompt.
    bool interactive() const { return interactive_; }
    // The next key pressed, or -1 when none is waiting. Never blocks.
    int Read();

private:
    bool interactive_ = false;
};
