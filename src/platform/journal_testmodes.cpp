// The test modes of the file layer: the recording of file events for the crash tests, and the stop
// (SIGKILL) after the n-th change on the disk.
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "platform/filehooks.h"

namespace PLAT {

namespace {

bool recordingOn = false;
std::vector<FileEvent> events;

// The kill test mode: the changes left before the stop, and the name that starts the count.
int killLeft = 0, killArmed = 0;
bool killCounting = false;
std::string killFrom;
// The file the changes counted are told in (KORVEX_KILL_REPORT), -1 when none.
int reportFd = -1;

void armFromEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* v = std::getenv("KORVEX_KILL_AFTER_WRITES");
    if (!v || !*v) return;
    const std::string s = v;
    const size_t colon = s.find(':');
    const int n = std::atoi(s.substr(0, colon).c_str());
    if (n > 0) killAfterWrites(n, colon == std::string::npos ? std::string() : s.substr(colon + 1));
    const char* report = std::getenv("KORVEX_KILL_REPORT");
    if (n > 0 && report && *report) reportFd = ::open(report, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

// One line "n path" for the n-th change counted, written straight (not a change of the file layer).
void tell(int n, const std::string& path) {
    if (reportFd < 0) return;
    const std::string line = std::to_string(n) + " " + path + "\n";
    for (size_t done = 0; done < line.size();) {
        const ssize_t w = ::write(reportFd, line.data() + done, line.size() - done);
        if (w <= 0) return;
        done += size_t(w);
    }
}

}  // namespace

void recordFileEvents(bool on) {
    recordingOn = on;
    if (on) events.clear();
}

std::vector<FileEvent> recordedFileEvents() { return events; }

void killAfterWrites(int n, const std::string& from) {
    killLeft = killArmed = n > 0 ? n : 0;
    killFrom = from;
    killCounting = killLeft > 0 && from.empty();
}

namespace HOOK {

void made(const std::string& path) {
    armFromEnvironment();
    if (killLeft <= 0) return;
    if (!killCounting) {
        const size_t slash = path.find_last_of('/');
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        if (strcasecmp(base.c_str(), killFrom.c_str()) != 0) return;
        killCounting = true;
    }
    tell(killArmed - killLeft + 1, path);
    if (--killLeft == 0) {
        ::raise(SIGKILL);
        _exit(137);
    }
}

bool recording() { return recordingOn; }

void record(FileEvent::Kind kind, const std::string& path, int64_t off, const void* bytes, size_t n,
            const std::string& path2) {
    if (!recordingOn) return;
    FileEvent e;
    e.kind = kind;
    e.path = path;
    e.path2 = path2;
    e.off = off;
    if (bytes && n) e.bytes.assign(static_cast<const char*>(bytes), n);
    events.push_back(std::move(e));
}

}  // namespace HOOK

}  // namespace PLAT
