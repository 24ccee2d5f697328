// Runs the real program in a detached tmux session of 80x25 and reads its screen.
#pragma once
#include <functional>
#include <string>

namespace TESTS {

class Tmux {
public:
    // Starts `cmd` in folder dir; the exit code is written to dir/.exitcode when it ends.
    Tmux(const std::string& dir, const std::string& cmd);
    ~Tmux();
    void keys(const std::string& tmuxKeys);   // tmux key names, e.g. "Down", "Enter", "Escape"
    void text(const std::string& literal);    // literal characters
    std::string screen() const;               // the pane as UTF-8 lines
    // The pane as screen() gives it, then a line "@x,y" with the cursor's place (0-based), taken
    // together by one tmux client.
    std::string screenAndCursor() const;
    // A tmux format expanded for the pane, e.g. "#{alternate_on}" (without the final line end).
    std::string format(const std::string& fmt) const;
    // Waits until the screen contains needle; false after timeoutMs.
    bool waitFor(const std::string& needle, int timeoutMs = 5000) const;
    // Waits until the screen satisfies `shows`; false after timeoutMs.
    bool waitFor(const std::function<bool(const std::string&)>& shows, int timeoutMs = 5000) const;
    // Waits until the screen no longer contains needle (a notice taken away); false after timeoutMs.
    bool waitGone(const std::string& needle, int timeoutMs = 5000) const;
    // Row y (1-based) of the pane; empty below its last row.
    std::string line(int y) const;
    // Waits until row y of the pane contains needle; false after timeoutMs.
    bool waitForLine(int y, const std::string& needle, int timeoutMs = 5000) const;
    // Waits for the program to end; its exit code, or -1 after timeoutMs.
    int waitExit(int timeoutMs = 5000) const;
    // The folder the command was started in.
    const std::string& folder() const { return dir; }

private:
    std::string session, dir, socketDir, socket;
};

bool haveTmux();

// The clock library preloaded straight, so the program's date and time of day stand still at WHEN
// ("2026-12-10 09:05:00") however long it runs: what it writes with the time (a send's "0905") is
// the same on a busy machine as on an idle one. Only the time of day is held: the monotonic clock
// runs as it does, so the program's own waits (the Esc pause, a server's time-out) still end. An
// environment prefix for a shell command, empty when the library is not installed. The faketime
// wrapper is not used, since it keeps a named semaphore per process id that a killed session
// leaves behind for the next process of that id to trip over.
std::string fixedClockEnv(const std::string& when);
inline bool haveFixedClock() { return !fixedClockEnv("2026-12-10 09:05:00").empty(); }

// The process whose parent is PARENT and whose name is NAME (0 when none is): the program a
// terminal's shell started, to stop it as a power cut would.
int childNamed(int parent, const std::string& name);

}  // namespace TESTS
