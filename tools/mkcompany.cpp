// mkcompany [OPTIONS] FOLDER NAME: adds the company NAME to the installation whose working folder is
// FOLDER.
//
// Where FOLDER is missing (or an empty folder) a working folder is laid out there first, as the
// demo's is without its companies: the mask file, "DATABASE.TXT" naming the database folder
// "DATABASE", "ETC", the official code lists, the print scripts and settings, the XML templates
// and the folders of drive C:. The company then gets the next folder of the database folder
// ("ARXEIO0" for the first, "ARXEIO2" for the third, ...) with every file as the installation
// provides it: no documents and no customers, the lock and in-use files, the code tables, the
// electronic formats, the invoice series and print settings as the demo ships them (from
// data/demo), and count files of its own for its journals, so that no journal of another folder is
// ever taken for one of its own. Its nine lines of "KORVEX.INI" are written last, whole: until then
// the company choice does not offer it. The options give the eight lines after the name, each by
// its key in lower case ("--line3 TEXT" or "--line3=TEXT", "--afm", "--town", ...); those not
// given stay empty. The name and the lines are taken in UTF-8 and written in code page 737.
//
// A set-up in progress is marked by "MKCOMPANY.RUN" in the working folder, written before anything
// else and removed once the company is in the list. A run stopped part-way (killed, out of disk
// space, a file-size limit) leaves it, and the next run on the folder finishes that set-up: the
// working folder's files are laid out where still missing, the company's folder, which no company
// of the list names, is made again from the start, and the company is put in the list (or, when
// the stop came after that, only the mark is removed).
//
// A company folder that exists already (not one of a stopped set-up) is refused, naming it, and
// nothing is changed; so is a FOLDER that holds files but no company list, a list of 16 companies
// (the most the company choice offers), and a name or line holding a control character or a
// character the program cannot show. Exit code: 0 added, 1 refused or failed, 2 usage.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/params.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "shell/install.h"

namespace fs = std::filesystem;

namespace {

using Refused = std::runtime_error;

// The mark of a set-up in progress, in the working folder.
const char* const MARK = "MKCOMPANY.RUN";

// The option that gives line j (1..8 after the name) of the company: its key in lower case.
std::string optionOf(size_t j) {
    std::string o = "--";
    for (const char* k = INSTALL::companyKeys()[j]; *k; ++k) o += char(std::tolower(uint8_t(*k)));
    return o;
}

// The name of a control character (below 0x20, or 0x7F).
std::string controlName(uint8_t c) {
    switch (c) {
        case '\t': return "TAB";
        case '\n': return "LF (line feed)";
        case '\r': return "CR (carriage return)";
        case 0x1B: return "ESC";
        case 0x7F: return "DEL";
        default: break;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(c));
    return hex;
}

// A line of the company as "KORVEX.INI" holds it: at most 40 characters of code page 737 that the
// program can show, no control character. `what` names it in the messages ("the name", "--town").
std::string checkedLine(const std::string& what, const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t c = uint8_t(utf8[i]);
        if (c < 0x20 || c == 0x7F)
            throw Refused(what + " holds the control character " + controlName(c) + " at byte " + std::to_string(i + 1) +
                          ", which the company list cannot hold (nothing was changed)");
    }
    const std::string cp = PLAT::utf8ToCp737(utf8);
    if (PLAT::cp737ToUtf8(cp) != utf8) throw Refused(what + " \"" + utf8 + "\" holds a character the program cannot show");
    if (cp.size() > 40) throw Refused(what + " \"" + utf8 + "\" is longer than 40 characters");
    return cp;
}

// The company's nine lines (CP737) from the name and the options given.
INSTALL::Company checkedCompany(const std::string& name, const INSTALL::Company& utf8) {
    INSTALL::Company c{};
    c[0] = checkedLine("the name", name);
    if (c[0].find_first_not_of(' ') == std::string::npos) throw Refused("the company name is empty");
    for (size_t j = 1; j < 9; ++j) c[j] = checkedLine(optionOf(j), utf8[j]);
    return c;
}

// The company list with company c (CP737 lines) added as company n (0-based): the count raised,
// the nine lines at their place, any lines after them kept. CP737 text with CR LF line ends.
std::string listWith(std::vector<std::string> lines, int n, const INSTALL::Company& c) {
    const std::string first = lines.empty() ? std::string("COMPANIES=") : lines[0];
    const size_t eq = first.find('=');
    const std::string key = eq == std::string::npos ? std::string("COMPANIES=") : first.substr(0, eq + 1);
    if (lines.empty()) lines.push_back("");
    lines[0] = key + std::to_string(n + 1);
    const size_t at = 1 + size_t(n) * 9;
    if (lines.size() < at) lines.resize(at);
    const std::vector<std::string> mine = INSTALL::companyLines(c);  // the keys are ASCII
    lines.insert(lines.begin() + std::ptrdiff_t(at), mine.begin(), mine.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// A stopped set-up: the company it was making (0-based) and whether it laid out the working folder.
struct Stopped {
    int n = 0;
    bool fresh = false;
};

std::string markImage(const Stopped& s) {
    return "ARXEIO" + std::to_string(s.n) + "\r\n" + (s.fresh ? "NEW\r\n" : "");
}

std::optional<Stopped> readMark(const std::string& shownMark) {
    const auto lines = PLAT::readLines(MARK);
    if (!lines) return std::nullopt;
    Stopped s;
    const std::string first = lines->empty() ? "" : lines->front();
    const std::string digits = first.rfind("ARXEIO", 0) == 0 ? first.substr(6) : "";
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw Refused(shownMark + " is damaged: remove it if no set-up was stopped in this folder");
    s.n = std::stoi(digits);
    s.fresh = lines->size() > 1 && (*lines)[1] == "NEW";
    return s;
}

// The temporary files an atomic write stopped part-way leaves (".NAME.XXXXXX") in dir, in its
// subfolders too when deep, those of NAME only when name is not empty.
void removeLeftovers(const fs::path& dir, bool deep, const std::string& name = "") {
    auto leftover = [&](const std::string& f) {
        if (f.size() < 9 || f[0] != '.' || f[f.size() - 7] != '.') return false;
        for (size_t i = f.size() - 6; i < f.size(); ++i)
            if (!std::isalnum(uint8_t(f[i]))) return false;
        return name.empty() || f.substr(1, f.size() - 8) == name;
    };
    std::vector<fs::path> gone;
    if (deep) {
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && leftover(e.path().filename().string())) gone.push_back(e.path());
    } else if (fs::is_directory(dir)) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && leftover(e.path().filename().string())) gone.push_back(e.path());
    }
    for (const fs::path& p : gone) fs::remove(p);
}

// work: FOLDER made absolute; shown: FOLDER as given, for the messages.
int run(const fs::path& work, const fs::path& shown, const std::string& utf8Name, const INSTALL::Company& details) {
    const INSTALL::Company company = checkedCompany(utf8Name, details);
    std::error_code ec;
    const bool exists = fs::exists(work, ec);
    if (exists && !fs::is_directory(work)) throw Refused(shown.string() + " is not a folder");
    std::optional<Stopped> stopped;
    if (exists) {
        fs::current_path(work);
        stopped = readMark((shown / MARK).string());
        // A mark whose own write was stopped is no mark.
        if (!stopped) removeLeftovers(".", false, MARK);
    }
    const bool fresh = stopped ? stopped->fresh : !exists || fs::is_empty(work);
    if (fresh) {
        if (!stopped) {
            fs::create_directories(work);
            fs::current_path(work);
            PLAT::writeWholeAtomic(MARK, markImage({0, true}));
        } else {
            removeLeftovers(".", true);
        }
        INSTALL::makeWorkingFolder(".", "DATABASE", KORVEX_INSTALL_MSK);
        INSTALL::copyWorkingFiles(KORVEX_INSTALL_SOURCES, ".");
    }
    // From here on, names as the program sees them: relative to the working folder, "\" for "/",
    // without regard to case.
    const std::string db = PARAMS::GETDATABASEPATH();
    const std::string ini = db + "KORVEX.INI";
    const fs::path shownIni = shown / PLAT::resolve(ini);
    std::vector<std::string> list;
    if (const auto lines = PLAT::readLines(ini)) {
        list = *lines;
        if (PARAMS::parseCompanyList(list).n < 1)
            throw Refused(shownIni.string() + ": the first line must give the number of companies after \"=\"");
    } else if (!fresh) {
        throw Refused(shown.string() + " holds files but no company list " + shownIni.string() +
                      ": not a working folder of the program");
    }
    const int n = list.empty() ? 0 : PARAMS::parseCompanyList(list).n;
    const std::string dbDir = PLAT::resolve(db.empty() ? std::string(".") : db);
    if (stopped) {
        if (n == stopped->n + 1) {
            // Stopped after the company was put in the list: it is complete.
            PLAT::removeFile(MARK);
            std::cout << "mkcompany: company " << n << " \"" << PLAT::cp737ToUtf8(PARAMS::parseCompanyList(list).value(n - 1, 1))
                      << "\" was set up already; its stopped set-up is finished\n";
            return 0;
        }
        if (n != stopped->n)
            throw Refused((shown / MARK).string() + " names the folder of company " + std::to_string(stopped->n + 1) +
                          " but " + shownIni.string() + " lists " + std::to_string(n) +
                          " companies: remove it if no set-up was stopped in this folder");
        std::cout << "mkcompany: finishing the set-up of company " << n + 1 << " that was stopped part-way\n";
        removeLeftovers(dbDir, false, "KORVEX.INI");
    }
    if (n >= 16) throw Refused(shownIni.string() + " lists 16 companies, the most the company choice offers");
    const std::string folder = db + "ARXEIO" + std::to_string(n);
    const std::string dir = PLAT::resolve(folder);
    if (stopped) {
        // The folder of the stopped set-up, which no company of the list names: made again whole.
        fs::remove_all(dir);
    } else {
        if (PLAT::fileExists(folder))
            throw Refused("the folder of company " + std::to_string(n + 1) + " exists: " + (shown / dir).string() +
                          " (nothing was changed)");
        if (!fresh) PLAT::writeWholeAtomic(MARK, markImage({n, false}));
    }
    INSTALL::installCompany(".", dir, KORVEX_INSTALL_SOURCES, 2, false);
    INSTALL::makeJournalCounts(dir);
    if (n == 0) {
        removeLeftovers(fs::path(dbDir) / "ARXEIO0", false, "HDD.DAT");
        INSTALL::makeExportCounter(dbDir);
    }
    PLAT::writeWholeAtomic(ini, listWith(list, n, company));
    PLAT::removeFile(MARK);
    std::cout << "mkcompany: company " << n + 1 << " \"" << utf8Name << "\" in " << (work / dir).string() << "\n";
    return 0;
}

int usage() {
    std::cerr << "usage: mkcompany [--line2 TEXT] [--line3 TEXT] [--line4 TEXT] [--afm TEXT] [--line6 TEXT] "
                 "[--town TEXT] [--line8 TEXT] [--line9 TEXT] FOLDER NAME\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    INSTALL::Company details{};
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            args.push_back(a);
            continue;
        }
        const size_t eq = a.find('=');
        const std::string opt = a.substr(0, eq);
        size_t line = 0;
        for (size_t j = 1; j < 9 && !line; ++j)
            if (opt == optionOf(j)) line = j;
        if (!line) return usage();
        if (eq != std::string::npos)
            details[line] = a.substr(eq + 1);
        else if (i + 1 < argc)
            details[line] = argv[++i];
        else
            return usage();
    }
    if (args.size() != 2) return usage();
    try {
        return run(fs::absolute(args[0]), args[0], args[1], details);
    } catch (const std::exception& e) {
        std::cerr << "mkcompany: " << e.what() << "\n";
    }
    return 1;
}
