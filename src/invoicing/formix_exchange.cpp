// FORMIX: the exchange with the signing server. The two programs meet only through files in the
// exchange folder: the client writes a request's ".txt", ".pqt", ".rqt" and ".flg", the server takes
// ".rqt", writes ".rpl" and removes ".flg". The whole exchange of one company runs under one named
// lock, so two workstations with the same terminal number never clear or take each other's
// requests. Every wait is limited and measured on a monotonic clock. The clerk can leave a wait with
// Esc as long as leaving loses nothing: a signing request the server has taken is waited for to the
// end, since the device signs it whatever the clerk does.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <functional>

#include "common/umas.h"
#include "invoicing/formix.h"
#include "invoicing/formixu.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/exchfiles.h"
#include "platform/files.h"
#include "platform/pause.h"
#include "screen/scr.h"

namespace FORMIX {

bool ESCPRESSED = false;

namespace {

// The exchange folder as set, without trailing blanks or backslashes; none while the settings
// hold a bad value.
std::string folder() {
    if (!FORMIXFAULT.empty()) return std::string();
    std::string f = UMAS::CUTLEADSPACES(FORMIXPATH);
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    return f;
}

bool has(const std::string& guid, const char* ext) { return PLAT::fileExists(XFILE(guid, ext)); }

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find('\n', i);
        size_t end = j == std::string::npos ? s.size() : j;
        size_t len = end - i;
        if (len > 0 && s[end - 1] == '\r') --len;
        lines.push_back(s.substr(i, len));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return lines;
}

// A decimal whole number with blanks around it; false for anything else or beyond 32 bits.
bool number(const std::string& s, int32_t& v) {
    std::string t = UMAS::CUTLEADSPACES(UMAS::REMLCH(s, ' '));
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    int64_t x = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        x = x * 10 + (t[i] - '0');
        if (x > int64_t(INT32_MAX) + 1) return false;
    }
    x = neg ? -x : x;
    if (x > INT32_MAX || x < INT32_MIN) return false;
    v = int32_t(x);
    return true;
}

std::string lines(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& x : l) s += x + "\r\n";
    return s;
}

struct ExchangeLock {
    ExchangeLock() { UMAS::LOCK(EXCHANGE_LOCK); }
    ~ExchangeLock() { UMAS::UNLOC(EXCHANGE_LOCK); }
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;
};

// Looks at the keys pressed meanwhile; true when Esc was among them (taken, and noted in
// ESCPRESSED). Every other key is left for the screen that follows the wait.
bool escPressed() {
    if (!PLAT::haveConsole()) return false;
    PLAT::Event ev;
    bool esc = false;
    std::vector<PLAT::Event> kept;
    while (PLAT::con().poll(ev)) {
        if (ev.type == PLAT::Event::KEY && ev.key.ch == 27)
            esc = true;
        else
            kept.push_back(ev);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) PLAT::con().unread(*it);
    if (esc) ESCPRESSED = true;
    return esc;
}

enum class Wait { DONE, TIMEOUT, ESC };

// Polls done() until it holds or more than `limitMs` milliseconds have passed since `start` (on the
// monotonic clock). The keys pressed meanwhile are looked at; an Esc among them ends the wait when
// the clerk may leave it (`leave`).
Wait waitForMs(int64_t start, int64_t limitMs, const std::function<bool()>& done, bool leave) {
    if (PLAT::haveConsole()) PLAT::con().refresh();
    for (;;) {
        if (done()) return Wait::DONE;
        if (PLAT::monotonicMs() - start > limitMs) return Wait::TIMEOUT;
        if (escPressed() && leave) return Wait::ESC;
        PLAT::sleepMs(10);
    }
}
Wait waitFor(int64_t start, int32_t seconds, const std::function<bool()>& done, bool leave) {
    return waitForMs(start, int64_t(seconds) * 1000, done, leave);
}
Wait waitFor(int32_t seconds, const std::function<bool()>& done, bool leave) {
    return waitFor(PLAT::monotonicMs(), seconds, done, leave);
}

// Until id + ".flg" is gone, at most TIMOUT seconds from `start`.
Wait WATCHFORFLAG(const std::string& id, int64_t start, int32_t TIMOUT, bool leave) {
    return waitFor(start, TIMOUT, [&] { return !has(id, ".flg"); }, leave);
}

// Withdraws request id unless the server has taken it. The server takes a request by removing its
// ".rqt": of the two, only the one whose removal succeeds has the request, so a request withdrawn
// here is never signed. True (and every file of the request cleared) when withdrawn; false when the
// server had taken it.
bool WITHDRAW(const std::string& id) {
    if (!PLAT::tryRemove(XFILE(id, ".rqt"))) return false;
    CLEARFILES(id);
    return true;
}

// Told on the middle row of the message box once the server has taken a signing request: from then
// on the device signs it, and Esc leaves the wait with the request kept for its completion.
// (LEAVE false: a request no record names, whose wait Esc does not end.)
void showAwaited(bool leave = true) {
    if (!PLAT::haveConsole()) return;
    SCR::PRINT(15, 12,
               UMAS::CENTE(PLAT::gr(leave ? "Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή (ESC: αργότερα)"
                                          : "Η ΕΑΦΔΣΣ έλαβε την αίτηση: αναμονή της υπογραφής"),
                           52));
    PLAT::con().refresh();
}

void DELETEFILE(const std::string& FNAME) { PLAT::tryRemove(FNAME); }
bool TRYTOOPENFILEONCE(const std::string& FNAME) { return PLAT::canOpenForReading(FNAME); }

// Copies S1 to S2; false when S1 cannot be read or S2 cannot be written.
bool COPYFILE(const std::string& S1, const std::string& S2) {
    auto text = PLAT::tryReadWhole(S1);
    return text && PLAT::tryWriteWhole(S2, *text);
}

// The outcome of the locked part: the result and the message to show once the lock is released.
struct Outcome {
    int16_t rc = 0;
    bool show = false;
    int32_t scode = 0, dcode = 0;
};
Outcome fail(int16_t rc, bool show = true) { return Outcome{rc, show, 0, 0}; }

void showOutcome(const Outcome& o) {
    if (o.rc != 0 && o.show)
        DISPLAYMESSDUR(5, o.rc < 0 && o.scode == 0 ? GETERRORSTRING(o.rc, 0, 0) : GETERRORSTRING(0, o.scode, o.dcode));
}

// The reply fields as read.
struct Reply {
    int32_t AASERVER = 0, CODESERVER = 0, CODEDEV = 0, AADAY = 0, AATOTAL = 0, AAZ = 0;
    std::string DEVICEID, DATES, TIMES, SIG;
};

Outcome readReply(const std::optional<std::string>& text, bool old, int32_t APPID, int32_t RECKIND, int32_t RECID,
                  Reply& R);

// Waits for the reply of request id and reads it. GETSIGN: the reply must exist together with the
// request's ".pqt", and is read after a pause of 1500 ms; GETSIGNOLD reads it as soon as it is there.
// The reply of a GETSIGN carries a signature the device has given: a wait that ends without it (the
// time limit, or Esc) leaves the request open, with whatever of its reply is there, for the
// completion of the caller's record (R_NOREPLYYET).
Outcome takeReply(const std::string& id, bool old, int32_t TIMOUT, int32_t APPID, int32_t RECKIND, int32_t RECID,
                  Reply& R, const SIGNHOOKS* hooks = nullptr, bool leave = true) {
    auto giveUp = [&]() {
        if (old) {
            CLEARFILES(id);
            return fail(R_NOANSWER);
        }
        return fail(R_NOREPLYYET);
    };
    if (waitFor(TIMOUT, [&] { return (old || has(id, ".pqt")) && has(id, ".rpl"); }, leave) != Wait::DONE)
        return giveUp();
    if (!old) PLAT::pause(1500);
    if (waitFor(TIMOUT, [&] { return PLAT::fileSize(XFILE(id, ".rpl")) > 2; }, leave) != Wait::DONE) return giveUp();
    auto text = PLAT::tryReadWhole(XFILE(id, ".rpl"));
    Outcome o = readReply(text, old, APPID, RECKIND, RECID, R);
    // The signature is the caller's once it has recorded it: until then the request stays open
    // with its reply, which the next recovery takes.
    if (o.rc == 0 && hooks && hooks->ANSWERED) hooks->ANSWERED(hooks->ctx, id, R.AATOTAL);
    DELETEFILE(XFILE(id, ".pqt"));
    DELETEFILE(XFILE(id, ".rpl"));
    // A request closed by a failure leaves nothing behind (the document text is of no further use).
    if (o.rc != 0) DELETEFILE(XFILE(id, ".txt"));
    return o;
}

// Reads a reply (nullopt: it could not be read).
Outcome readReply(const std::optional<std::string>& text, bool old, int32_t APPID, int32_t RECKIND, int32_t RECID,
                  Reply& R) {
    if (!text) return fail(R_CORRUPT);
    const std::vector<std::string> L = splitLines(*text);
    auto line = [&](size_t n) { return n <= L.size() ? UMAS::CUTLEADSPACES(L[n - 1]) : std::string(); };

    if (line(1) != (old ? "GETSIGNOLD" : "GETSIGN")) return fail(old ? R_GUID : R_NOTGETSIGN);
    int32_t a = 0, k = 0, r = 0;
    if (!number(line(2), a) || !number(line(3), k) || !number(line(4), r)) return fail(R_CORRUPT);
    if (a != APPID || k != RECKIND || r != RECID) return fail(R_GUID);
    if (!number(line(6), R.AASERVER) || !number(line(7), R.CODESERVER) || !number(line(8), R.CODEDEV))
        return fail(R_CORRUPT);
    if (line(5) != "OK") {
        // Not "OK" is a failure whatever the code; a code that cannot stand as a result is reported
        // as a corrupted reply.
        if (R.CODESERVER == 0 || R.CODESERVER < INT16_MIN || R.CODESERVER > INT16_MAX) return fail(R_CORRUPT);
        return Outcome{int16_t(R.CODESERVER), true, R.CODESERVER, R.CODEDEV};
    }
    if (L.size() < 15) return fail(R_CORRUPT);
    R.DEVICEID = L[8];
    R.DATES = L[9];
    R.TIMES = L[10];
    if (!number(line(12), R.AADAY) || !number(line(13), R.AATOTAL) || !number(line(14), R.AAZ))
        return fail(R_CORRUPT);
    if (R.AATOTAL <= 0) return fail(R_CORRUPT);
    R.SIG = L[14];
    return Outcome{};
}

// Writes the request files ".pqt", ".rqt" and ".flg" in that order; false (and the request cleared)
// when one cannot be written.
bool sendRequest(const std::string& id, const std::vector<std::string>& pqt, const std::vector<std::string>& rqt) {
    if (PLAT::tryWriteWhole(XFILE(id, ".pqt"), lines(pqt)) && PLAT::tryWriteWhole(XFILE(id, ".rqt"), lines(rqt)) &&
        PLAT::tryWriteWhole(XFILE(id, ".flg"), "\r\n"))
        return true;
    CLEARFILES(id);
    return false;
}

// Reads id + ".pqt" into R; returns the description of its document.
std::string GETPQTDATA(const std::string& id, OPENREQ& R) {
    R.COMMAND = "-";
    R.RECKIND = R.RECID = R.PARAA = 0;
    R.PARKIND.clear();
    R.PARSEI.clear();
    auto text = PLAT::tryReadWhole(XFILE(id, ".pqt"));
    if (!text) return std::string();
    const std::vector<std::string> L = splitLines(*text);
    auto line = [&](size_t n) { return n <= L.size() ? L[n - 1] : std::string(); };
    R.COMMAND = UMAS::CUTLEADSPACES(line(1));
    R.RECKIND = UMAS::S2LO(line(3));
    R.RECID = UMAS::S2LO(line(4));
    R.PARKIND = line(7);
    R.PARSEI = line(8);
    R.PARAA = UMAS::S2LO(line(9));
    return UMAS::LEJU(R.PARKIND, 10) + " " + UMAS::LEJU(R.PARSEI, 3) + " " + DLO2S(R.PARAA, 6);
}

// 0 when id + ".rpl" does not exist; else 1 when id + ".flg" does not exist, 2 when it does.
int RPLRETURNEDBYSERVER(const std::string& id) {
    if (!has(id, ".rpl")) return 0;
    return has(id, ".flg") ? 2 : 1;
}

}  // namespace

std::string XFILE(const std::string& GUID, const std::string& EXT) { return folder() + "\\" + GUID + EXT; }

std::string PREFIX(int32_t APPID) {
    return UMAS::LZ(std::to_string(APPID), 2) + UMAS::LZ(std::to_string(FORMIXSAA), 2);
}

std::string GETGUID(int32_t APPID) {
    static const char TAB[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    std::string id = PREFIX(APPID);
    for (int i = 0; i < 2; ++i) id += TAB[std::rand() % 72];
    return id;
}

std::string NEWGUID(int32_t APPID) {
    // The exchange lock is held: nobody else picks or creates a name meanwhile, and the server
    // writes only for a request it has found, so a name none of whose files exists is free.
    for (int draw = 0; draw < 20000; ++draw) {
        std::string id = GETGUID(APPID);
        bool used = false;
        for (const char* ext : {".rqt", ".pqt", ".txt", ".rpl", ".flg"}) used = used || has(id, ext);
        if (!used) return id;
    }
    return std::string();
}

void CLEARFILES(const std::string& GUID) {
    for (const char* ext : {".rqt", ".pqt", ".txt", ".rpl", ".flg"}) DELETEFILE(XFILE(GUID, ext));
}

std::string DLO2S(int32_t L, int N) {
    if (L == 0) return std::string(size_t(std::max(N, 0)), ' ');
    std::string s = std::to_string(L);
    return int(s.size()) < N ? std::string(size_t(N) - s.size(), ' ') + s : s;
}

std::string SIGLINE(const std::string& SIG, int32_t AADAY, int32_t AATOTAL, const std::string& DATES,
                    const std::string& TIMES, const std::string& DEVICEID) {
    auto at = [](const std::string& s, size_t from1) { return from1 - 1 < s.size() ? s.substr(from1 - 1, 2) : ""; };
    return UMAS::LEJU(SIG, 40) + " " + UMAS::LZ(std::to_string(AADAY), 4) + " " +
           UMAS::LZ(std::to_string(AATOTAL), 8) + " " + at(DATES, 7) + at(DATES, 4) + at(DATES, 1) + at(TIMES, 1) +
           at(TIMES, 4) + " " + UMAS::LEJU(DEVICEID, 11);
}

int16_t CHECKSTATE(int32_t APPID, OPENREQ& R, const std::function<bool(const std::string&)>& NAMED) {
    R = OPENREQ{};
    int16_t state = 0;
    const std::string pre = PREFIX(APPID);
    auto named = [&](const std::string& id) { return NAMED && NAMED(id); };
    // A request that a workstation's record names is that record's to complete (its signature may
    // still come, whenever the device gives it): never looked at here.
    std::vector<std::string> open;
    for (const std::string& name : PLAT::findFiles(folder(), pre + "*.pqt"))
        if (!named(name.substr(0, name.size() - 4))) open.push_back(name);
    if (!open.empty()) {
        R.GUID = open.front().substr(0, open.front().size() - 4);
        const std::string desc = GETPQTDATA(R.GUID, R);
        if (has(R.GUID, ".rqt")) {
            CLEARFILES(R.GUID);
            R.MESS = desc + " " + PLAT::gr("O server δεν έλαβε κάποια αίτηση, η διαδικασία πρέπει να επαναληφθεί!");
            state = 1;
        } else {
            switch (RPLRETURNEDBYSERVER(R.GUID)) {
            case 0:
                R.MESS = desc + " " + PLAT::gr("O server έλαβε αίτηση αλλά δεν απάντησε! Ελέγξτε τον server");
                DELETEFILE(XFILE(R.GUID, ".pqt"));
                DELETEFILE(XFILE(R.GUID, ".flg"));
                state = 2;
                break;
            case 1:
                R.MESS = desc + " " + PLAT::gr("Η υπογραφή είναι έτοιμη! Εκκρεμεί η επεξεργασία της");
                state = 3;
                break;
            default: break;  // the server is answering it
            }
        }
    }
    if (state == 0) {
        // Replies that no request waits for; one whose ".pqt" still exists is kept.
        for (const auto& name : PLAT::findFiles(folder(), pre + "*.rpl")) {
            const std::string id = name.substr(0, name.size() - 4);
            if (has(id, ".pqt") || named(id)) continue;
            if (TRYTOOPENFILEONCE(XFILE(id, ".rpl"))) DELETEFILE(XFILE(id, ".rpl"));
        }
    }
    return state;
}

int16_t GETSIGNATURE(const std::string& FNAME, const std::string& DATEIN, const std::string& PARKIND,
                     const std::string& PARSEI, int32_t PARAA, int32_t APPID, int32_t RECKIND, int32_t RECID,
                     int32_t TIMOUT, int32_t& AASERVER, int32_t& CODESERVER, int32_t& CODEDEV,
                     std::string& DEVICEID, std::string& DATES, std::string& TIMES, int32_t& AADAY,
                     int32_t& AATOTAL, int32_t& AAZ, std::string& SIG, std::string& STPRN,
                     const SIGNHOOKS* HOOKS) {
    // The converted copy: FNAME with its last three characters replaced by "t_o".
    const std::string converted = (FNAME.size() >= 3 ? FNAME.substr(0, FNAME.size() - 3) : std::string()) + "t_o";
    auto dropDocument = [&] {
        DELETEFILE(FNAME);
        DELETEFILE(converted);
    };
    if (folder().empty()) {
        dropDocument();
        showOutcome(fail(R_NOPATH));
        return R_NOPATH;
    }
    if (!PLAT::fileExists(FNAME)) {
        dropDocument();
        showOutcome(fail(R_NODOC));
        return R_NODOC;
    }
    AASERVER = CODESERVER = CODEDEV = AADAY = AATOTAL = AAZ = 0;
    DEVICEID.clear();
    DATES.clear();
    TIMES.clear();
    SIG.clear();
    STPRN.clear();
    if (TIMOUT <= 0) TIMOUT = 30;
    ESCPRESSED = false;

    Reply R;
    Outcome out;
    NAMEDREQUESTS ids;
    std::function<bool(const std::string&)> named;
    if (HOOKS && HOOKS->NAMED) named = [&](const std::string& id) { return ids.has(id); };
    // The recovery and the sending run under the exchange lock; the waits for the server do not,
    // so that a device that does not answer never holds up another workstation's request. A request
    // out is named by its caller's record from before its first file is written, and no recovery
    // looks at it (NAMED).
    std::string id;
    bool sent = false, answered = false;
    // A caller whose requests no record names keeps the lock to the end, as nothing else keeps
    // another workstation of the same terminal number from taking its request for a stray one.
    std::optional<ExchangeLock> lock;
    lock.emplace();
    if (named) ids = HOOKS->NAMED(HOOKS->ctx);
    {
        std::vector<std::string> seen;
        auto run = [&]() -> Outcome {
            // Recovery of an open request of this application and terminal.
            for (;;) {
                OPENREQ O;
                int16_t st = CHECKSTATE(APPID, O, named);
                if (st == 0) break;
                // A request found again was not cleared: the folder cannot be worked in.
                if (std::find(seen.begin(), seen.end(), O.GUID) != seen.end()) return fail(R_NOSEND);
                seen.push_back(O.GUID);
                if (st == 1 || st == 2) {
                    DISPLAYMESSDUR(5, O.MESS);
                    continue;
                }
                if (O.COMMAND == "-" || O.COMMAND == "GETSIGNOLD" || O.COMMAND == "GETDEVICEDATA" ||
                    O.COMMAND == "RESENDPARAST") {
                    CLEARFILES(O.GUID);
                    continue;
                }
                if (O.COMMAND == "GETSIGN") {
                    // Taken as this document's signature only when it was asked for this very document.
                    if (O.RECKIND == RECKIND && O.RECID == RECID && O.PARKIND == PARKIND && O.PARSEI == PARSEI &&
                        O.PARAA == PARAA)
                    {
                        if (HOOKS && HOOKS->SENDING) HOOKS->SENDING(HOOKS->ctx, O.GUID);
                        id = O.GUID;
                        answered = true;
                        return Outcome{};
                    }
                    CLEARFILES(O.GUID);
                    continue;
                }
                CLEARFILES(O.GUID);
                return fail(R_CORRUPT);
            }

            if (!FORMIXU::TABSOUT(FNAME, converted)) return fail(R_NOSEND);
            id = NEWGUID(APPID);
            if (id.empty()) return fail(R_NOSEND);
            // Recorded before anything of the request is written.
            if (HOOKS && HOOKS->SENDING) HOOKS->SENDING(HOOKS->ctx, id);
            const bool copied = COPYFILE(converted, XFILE(id, ".txt"));
            dropDocument();
            if (!copied) return fail(R_NOSEND);

            std::vector<std::string> pqt = {"GETSIGN",
                                            std::to_string(APPID),
                                            std::to_string(RECKIND),
                                            std::to_string(RECID),
                                            id + ".txt",
                                            DATEIN,
                                            PARKIND,
                                            PARSEI,
                                            std::to_string(PARAA)};
            std::vector<std::string> rqt = pqt;
            rqt[6] = FORMIXU::CP737TO1253(PARKIND);
            rqt[7] = FORMIXU::CP737TO1253(PARSEI);
            if (!sendRequest(id, pqt, rqt)) return fail(R_NOSEND);
            sent = true;
            return Outcome{};
        };
        out = run();
    }
    if (named) lock.reset();
    if (sent) {
        // Until the flag is gone. Esc, or the time limit, withdraws the request while the server
        // has not taken it; once taken, the device signs it whatever the clerk does: the box says
        // so, and Esc or the limit leaves the request open for the completion of the caller's
        // record, which takes its signature whenever it comes.
        // (A request no record names is waited for to the end once taken, and cleared when its
        // time runs out, as nothing would take its signature later.)
        const int64_t start = PLAT::monotonicMs();
        bool taken = false;
        auto flagGone = [&] {
            if (!has(id, ".flg")) return true;
            if (named && !taken && !has(id, ".rqt")) {
                taken = true;
                showAwaited();
            }
            return false;
        };
        Wait w = waitFor(start, TIMOUT, flagGone, true);
        bool withdrawn = false;
        if (w == Wait::ESC && !named) {
            withdrawn = WITHDRAW(id);
            if (!withdrawn) {
                showAwaited(false);
                w = waitFor(start, TIMOUT, flagGone, false);
            }
        }
        if (w != Wait::DONE) {
            if (withdrawn || WITHDRAW(id)) {
                out = fail(R_NOTTAKEN);
            } else if (named) {
                out = fail(R_NOREPLYYET);
            } else {
                CLEARFILES(id);
                out = fail(R_NOANSWER);
            }
        } else {
            answered = true;
        }
    }
    if (answered) out = takeReply(id, false, TIMOUT, APPID, RECKIND, RECID, R, HOOKS, bool(named));
    lock.reset();
    dropDocument();
    if (out.rc == 0 || out.scode != 0) {
        AASERVER = R.AASERVER;
        CODESERVER = R.CODESERVER;
        CODEDEV = R.CODEDEV;
    }
    if (out.rc == 0) {
        DEVICEID = R.DEVICEID;
        DATES = R.DATES;
        TIMES = R.TIMES;
        AADAY = R.AADAY;
        AATOTAL = R.AATOTAL;
        AAZ = R.AAZ;
        SIG = R.SIG;
        STPRN = SIGLINE(SIG, AADAY, AATOTAL, DATES, TIMES, DEVICEID);
    }
    showOutcome(out);
    return out.rc;
}

int16_t GETOLDSIGNATURE(int32_t AATOTAL, int32_t APPID, int32_t RECKIND, int32_t RECID, int32_t TIMOUT,
                        int32_t& AASERVER, int32_t& CODESERVER, int32_t& CODEDEV, std::string& DEVICEID,
                        std::string& DATES, std::string& TIMES, int32_t& AADAY, int32_t& AAZ,
                        std::string& SIG, std::string& STPRN) {
    if (folder().empty()) {
        showOutcome(fail(R_NOPATH));
        return R_NOPATH;
    }
    AASERVER = CODESERVER = CODEDEV = AADAY = AAZ = 0;
    DEVICEID.clear();
    DATES.clear();
    TIMES.clear();
    SIG.clear();
    STPRN.clear();
    if (TIMOUT <= 0) TIMOUT = 30;
    ESCPRESSED = false;

    Reply R;
    Outcome out;
    {
        ExchangeLock lock;
        auto run = [&]() -> Outcome {
            const std::string id = NEWGUID(APPID);
            if (id.empty()) return fail(R_NOSEND);
            std::vector<std::string> req = {"GETSIGNOLD", std::to_string(APPID), std::to_string(RECKIND),
                                            std::to_string(RECID), std::to_string(AATOTAL)};
            if (!sendRequest(id, req, req)) return fail(R_NOSEND);
            // A signature fetched again is no new one: Esc may give it up.
            if (WATCHFORFLAG(id, PLAT::monotonicMs(), TIMOUT, true) != Wait::DONE) {
                const bool withdrawn = WITHDRAW(id);
                CLEARFILES(id);
                return withdrawn ? fail(R_NOTTAKEN, false) : fail(R_NOANSWER);
            }
            return takeReply(id, true, TIMOUT, APPID, RECKIND, RECID, R);
        };
        out = run();
    }
    if (out.rc == 0 || out.scode != 0) {
        AASERVER = R.AASERVER;
        CODESERVER = R.CODESERVER;
        CODEDEV = R.CODEDEV;
    }
    if (out.rc == 0) {
        DEVICEID = R.DEVICEID;
        DATES = R.DATES;
        TIMES = R.TIMES;
        AADAY = R.AADAY;
        AAZ = R.AAZ;
        SIG = R.SIG;
        STPRN = SIGLINE(SIG, AADAY, R.AATOTAL, DATES, TIMES, DEVICEID);
    }
    showOutcome(out);
    return out.rc;
}

FATE REQUESTFATE(const std::string& GUID, int32_t APPID, int32_t RECKIND, int32_t RECID, int64_t WAITMS,
                 int32_t& AATOTAL, const std::function<void()>& WAITING) {
    AATOTAL = 0;
    if (GUID.empty()) return FATE::UNSIGNED;
    if (folder().empty()) return FATE::WAITING;
    // Not taken: withdrawn, and never signed. (Only the holder of the request's record asks: no
    // other workstation acts on the request meanwhile.)
    if (WITHDRAW(GUID)) return FATE::UNSIGNED;
    // Taken (its flag still there) and not yet answered: the answer is awaited a little, the clerk
    // told, Esc leaving the wait.
    auto replied = [&] { return has(GUID, ".rpl") || !has(GUID, ".flg"); };
    if (!replied()) {
        if (WAITMS <= 0) return FATE::WAITING;
        if (WAITING) WAITING();
        if (waitForMs(PLAT::monotonicMs(), WAITMS, replied, true) != Wait::DONE) return FATE::WAITING;
    }
    if (!has(GUID, ".rpl")) {
        // Nothing of it is left but what the sender wrote before its flag: never sent whole.
        CLEARFILES(GUID);
        return FATE::UNSIGNED;
    }
    // The reply being written: its end is awaited as long, at least a moment.
    const int64_t start = PLAT::monotonicMs();
    while (PLAT::fileSize(XFILE(GUID, ".rpl")) <= 2 || has(GUID, ".flg")) {
        if (PLAT::monotonicMs() - start > std::max<int64_t>(WAITMS, 1500)) {
            if (PLAT::fileSize(XFILE(GUID, ".rpl")) > 2) break;
            return FATE::WAITING;
        }
        PLAT::sleepMs(10);
    }
    Reply R;
    const Outcome o = readReply(PLAT::tryReadWhole(XFILE(GUID, ".rpl")), false, APPID, RECKIND, RECID, R);
    if (o.rc != 0) {
        CLEARFILES(GUID);
        return FATE::UNSIGNED;
    }
    AATOTAL = R.AATOTAL;
    return FATE::SIGNED;
}

}  // namespace FORMIX
