/*
 * Reads keys from a terminal on standard input, without waiting for Enter. The constructor saves
 * the old settings in file-wide state, which the destructor, the exit hook and the signal handler
 * all put back through Restore. The g_raw flag makes a repeated Restore do nothing.
 */
#include "app/TerminalKeys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>
#include <cstdlib>

namespace {

// The settings to restore, kept where a signal handler can reach them.
struct termios g_saved;
volatile std::sig_atomic_t g_raw = 0;

void Restore() {
    if (g_raw) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_raw = 0;
    }
}

void RestoreAndDie(int sig) {
    Restore();
    // With the default action back, raising the signal again ends the process as that signal
    // normally would.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

TerminalKeys::TerminalKeys() {
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
    struct termios raw = g_saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // keys one by one; Ctrl-C still signals
    // With both values 0, a read returns at once even when no byte waits.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    g_raw = 1;
    interactive_ = true;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(Restore);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, RestoreAndDie);
    }
}

TerminalKeys::~TerminalKeys() { Restore(); }

int TerminalKeys::Read() {
    if (!interactive_) return -1;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return -1;
    unsigned char c = 0;
    return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}
