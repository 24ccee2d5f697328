/*
 * Test helpers built around a temporary working folder and the headless console. TempWorkDir makes
 * that folder current for its lifetime and removes it afterwards. Installation::SetUp turns
 * program exits into exceptions, then creates the folder, the console and the masks; TearDown
 * releases the locks before the folder goes. runWithWaits answers each idle wait with the next
 * queued key string. runInChild and startSigningServer fork processes whose wait status or start
 * the tests check.
 */
#include "helpers/fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/umas.h"
#include "config/params.h"
#include "declarations/bod.h"
#include "declarations/store_form.h"
#include "platform/codec.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "screen/scr.h"
#include "shell/start.h"

namespace fs = std::filesystem;

namespace TESTS {

// The base is used only if it is an existing directory, else $TMPDIR if it names one, else /tmp;
// mkdtemp replaces the six X's in place, so it needs a writable NUL-terminated buffer, hence the
// vector.
TempWorkDir::TempWorkDir(const std::string& base) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string temporary = tmp && *tmp && fs::is_directory(tmp) ? tmp : "/tmp";
    std::string t = (!base.empty() && fs::is_directory(base) ? base : temporary) + "/korvex-test-XXXXXX";
    std::vector<char> tmpl(t.begin(), t.end());
    tmpl.push_back('\0');
    char* d = mkdtemp(tmpl.data());
    if (!d) throw std::runtime_error("mkdtemp");
    dir = d;
    // The previous directory is saved before the change, so the destructor can leave the folder
    // before removing it.
    oldCwd = fs::current_path().string();
    fs::current_path(dir);
}

TempWorkDir::~TempWorkDir() {
    std::error_code ec;
    // Errors go to the error_code so the destructor never throws; going back first means the
    // folder removed is no longer the current directory.
    fs::current_path(oldCwd, ec);
    fs::remove_all(dir, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A regular file in one read of its size; anything else (a pipe, a device) as a stream.
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::string b(size_t(fs::file_size(path, ec)), '\0');
        // The fast path is kept only when the whole size was read and the next peek hits end of
        // file; a file that grew or shrank meanwhile is cleared, rewound and read again as a
        // stream.
        if (!ec && f.read(b.data(), std::streamsize(b.size())) && f.peek() == std::char_traits<char>::eof()) return b;
        f.clear();
        f.seekg(0);
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long n = 0;
    // Reads "key value" pairs in turn; if a value fails to parse the loop stops, and without an
    // "rchar:" line the result is -1.
    while (io >> key >> n)
        if (key == "rchar:") return n;
    return -1;
}

int count(const std::string& s, const std::string& what) {
    int n = 0;
    // The next search starts one past the last hit, so overlaps count: "aa" in "aaaa" gives 3.
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

bool exists(const std::string& path) { return fs::exists(path); }

std::map<std::string, std::string> folderFiles(const std::string& dir, bool dataOnly) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path().string());
    if (dataOnly)
        for (const char* claims : {"NUDI.DAT", "NUTI.DAT", "NUAP.DAT"}) files.erase(claims);
    return files;
}

void expectGolden(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(KORVEX_SOURCE_DIR) + "/tests/golden/" + name;
    // With the variable set the bytes are written and nothing is compared.
    if (std::getenv("KORVEX_UPDATE_GOLDEN")) {
        fs::create_directories(fs::path(path).parent_path());
        writeFile(path, bytes);
        return;
    }
    const std::string want = readFile(path);
    // A missing or empty golden file fails here, before any comparison with empty bytes.
    ASSERT_FALSE(want.empty()) << path;
    EXPECT_EQ(bytes, want) << name;
}

PLAT::HeadlessConsole& headless() {
    auto c = std::make_unique<PLAT::HeadlessConsole>();
    PLAT::HeadlessConsole& ref = *c;
    PLAT::setConsole(std::move(c));
    // The console is handed to setConsole; UMAS::CRP is pointed at its cells, and the screen stack
    // is cleared so no screen of an earlier test stays on it.
    UMAS::CRP = &ref.cells;
    SCR::STACK.clear();
    return ref;
}

void loadMasks() {
    static std::vector<UMAS::CONV> cache;
    // The mask file is parsed once per process; each call copies the cache into UMAS::MPR.
    if (cache.empty()) START::RMASK(cache, KORVEX_MSK);
    UMAS::MPR = cache;  // a fresh writable copy for each test
}

void Installation::SetUp() {
    PLAT::setThrowOnExit(true);
    work = std::make_unique<TempWorkDir>();
    con = &headless();
    loadMasks();
}

void Installation::TearDown() {
    // Locks are released before work.reset restores the old directory and deletes the folder.
    UMAS::releaseAllLocks();
    work.reset();
}

void Installation::install(const std::vector<INSTALL::Company>& cs) {
    INSTALL::makeInstallation(work->path(), "DATABASE", cs, "");
    UMAS::PATH = PARAMS::GETDATABASEPATH() + "ARXEIO0\\";
}

std::vector<INSTALL::Company> companies(int n) {
    std::vector<INSTALL::Company> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(INSTALL::Company{"COMPANY " + std::to_string(i), "", "", "", "AFM: 1000000" + std::to_string(i % 10) + "0 DOY",
                                     "", "TOWN " + std::to_string(i), "", ""});
    return v;
}

size_t runWithWaits(PLAT::HeadlessConsole& con, const std::vector<std::string>& waits,
                    std::vector<std::string>& screens, const std::function<void()>& body) {
    screens.clear();
    size_t i = 0;
    // The screen is dumped before the keys are given, so it shows what the wait displayed; once
    // every entry is used, further waits get nothing.
    con.onIdle = [&] {
        if (i >= waits.size()) return;
        screens.push_back(con.dump());
        con.keys(waits[i++]);
    };
    body();
    // The lambda holds references to this call's locals, so it is removed before they go.
    con.onIdle = nullptr;
    return i;
}

bool storeSheetItem(const std::string& number, int sheet, int item) {
    auto two = [](int v) { return UMAS::LZ(std::to_string(v), 2); };
    BOD::BM = UMAS::padTo(number + two(sheet) + two(item), 14);
    BOD::BOB = false;
    BOD::AYB = BOD::MOT{};
    // FDIA is taken before FBIS and they are released in reverse order.
    UMAS::LOCK("FDIA");
    UMAS::LOCK("FBIS");
    const bool stored = EKDO::KATB().stored;
    UMAS::UNLOC("FBIS");
    UMAS::UNLOC("FDIA");
    return stored;
}

void linkFirstEntryPastTheEnd(const std::string& index, int recSize) {
    PLAT::File ix(index, PLAT::File::READWRITE);
    uint8_t w[2];
    ix.readAt(4, w, 2);
    const int64_t first = PLAT::getW(w);
    PLAT::putW(w, 65000);
    // The word at offset 4 names the first entry; its link is overwritten with 65000 (first 3,
    // recSize 128: written at offset 388).
    ix.writeAt(first * recSize + 4, w, 2);
}

int runInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            code = body();
        } catch (...) {
            code = 3;
        }
        // _exit ends the child without the parent's exit handlers or a second flush of inherited
        // stdio buffers; a throw becomes exit code 3.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

pid_t startSigningServer(const std::vector<std::string>& args, const std::string& state) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto a : args) argv.push_back(strdup(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // 127 is the child's exit code when execv fails.
        _exit(127);
    }
    const std::string named = std::to_string(pid) + "\n";
    // Polls at most 1000 times, 10 ms apart, about ten seconds; a failed fork (pid -1) skips the
    // loop. WNOWAIT tests for an ended child without reaping it, so the caller can still wait for
    // it.
    for (int i = 0; i < 1000 && pid > 0; ++i) {
        std::ifstream f(state + "/signsrv.pid");
        std::stringstream s;
        s << f.rdbuf();
        if (s.str() == named) break;
        siginfo_t ended{};
        if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

}  // namespace TESTS
