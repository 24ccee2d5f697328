#include "helpers/tmux.h"

#include <fcntl.h>
#include <glob.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace TESTS {

namespace {

// Polls COND until it holds; false after timeoutMs. Every 50 ms at first, then less often the
// longer the wait (at most every 250 ms): on a busy machine each look at the screen costs a tmux
// client's start, which the waited program then lacks.
bool pollUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (cond()) return true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(250, 50 + waited / 10)));
    }
    return cond();
}

std::string quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Runs tmux with ARGS straight (no shell between), its output.
std::string tmux(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("tmux")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t acts;
    posix_spawn_file_actions_init(&acts);
    posix_spawn_file_actions_adddup2(&acts, fds[1], 1);
    posix_spawn_file_actions_addopen(&acts, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int err = posix_spawnp(&pid, "tmux", &acts, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acts);
    close(fds[1]);
    std::string out;
    if (err == 0) {
        std::array<char, 4096> buf;
        ssize_t n;
        while ((n = read(fds[0], buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out.append(buf.data(), size_t(n));
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(fds[0]);
    return out;
}

}  // namespace

bool haveTmux() { return system("command -v tmux >/dev/null 2>&1") == 0; }

std::string fixedClockEnv(const std::string& when) {
    glob_t found{};
    std::string lib;
    for (const char* pattern : {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                                "/usr/local/lib/faketime/libfaketime.so.1"}) {
        if (glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) lib = found.gl_pathv[0];
        globfree(&found);
        if (!lib.empty()) break;
    }
    if (lib.empty()) return "";
    // An absolute time (no "@") stops the clock there; the library would stop the monotonic clock
    // with it unless told not to.
    return "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + lib + " FAKETIME=" + quote(when) +
           " FAKETIME_DONT_FAKE_MONOTONIC=1 ";
}

Tmux::Tmux(const std::string& d, const std::string& cmd) : dir(d) {
    session = "korvex-test-" + std::to_string(getpid()) + "-" + std::to_string(rand());
    // The server's socket in a folder of its own in the temporary folder ($TMPDIR, else /tmp):
    // tmux leaves its socket behind when its server ends, and the folder goes with the object.
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && *t ? t : "/tmp") + "/korvex-tmux-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp " + tmpl);
    socketDir = tmpl;
    socket = socketDir + "/s";
    std::string inner = "cd " + quote(dir) + " && " + cmd + "; echo $? > .exitcode; sleep 30";
    run("tmux -S " + quote(socket) + " -f /dev/null new-session -d -s " + session + " -x 80 -y 25 " +
        quote("TERM=xterm-256color sh -c " + quote(inner)));
}

Tmux::~Tmux() {
    run("tmux -S " + quote(socket) + " kill-server 2>/dev/null");
    ::unlink(socket.c_str());
    ::rmdir(socketDir.c_str());
}

// K holds one key name or several apart by blanks ("Enter Enter"), each sent as a key of its own.
void Tmux::keys(const std::string& k) {
    std::vector<std::string> args{"-S", socket, "send-keys", "-t", session};
    std::istringstream words(k);
    for (std::string w; words >> w;) args.push_back(w);
    tmux(args);
}

void Tmux::text(const std::string& literal) { tmux({"-S", socket, "send-keys", "-t", session, "-l", literal}); }

std::string Tmux::screen() const { return tmux({"-S", socket, "capture-pane", "-p", "-t", session}); }

std::string Tmux::screenAndCursor() const {
    return tmux({"-S", socket, "capture-pane", "-p", "-t", session, ";", "display", "-p", "-t", session,
                 "@#{cursor_x},#{cursor_y}"});
}

std::string Tmux::format(const std::string& fmt) const {
    std::string r = tmux({"-S", socket, "display", "-p", "-t", session, fmt});
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
}

bool Tmux::waitFor(const std::string& needle, int timeoutMs) const {
    return pollUntil([&] { return screen().find(needle) != std::string::npos; }, timeoutMs);
}

bool Tmux::waitFor(const std::function<bool(const std::string&)>& shows, int timeoutMs) const {
    return pollUntil([&] { return shows(screen()); }, timeoutMs);
}

bool Tmux::waitGone(const std::string& needle, int timeoutMs) const {
    return pollUntil([&] { return screen().find(needle) == std::string::npos; }, timeoutMs);
}

std::string Tmux::line(int y) const {
    std::istringstream in(screen());
    std::string l;
    for (int i = 0; i < y; ++i)
        if (!std::getline(in, l)) return std::string();
    return l;
}

bool Tmux::waitForLine(int y, const std::string& needle, int timeoutMs) const {
    return pollUntil([&] { return line(y).find(needle) != std::string::npos; }, timeoutMs);
}

int Tmux::waitExit(int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream f(dir + "/.exitcode");
        int code;
        if (f >> code) return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// The process whose parent is PARENT and whose name is NAME (0 when none is).
int childNamed(int parent, const std::string& name) {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        int ppid = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == parent && comm == name) return std::stoi(pid);
    }
    return 0;
}

}  // namespace TESTS
