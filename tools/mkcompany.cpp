// mkcompany FOLDER NAME: adds the company NAME to the installation whose working folder is FOLDER.
//
// Where FOLDER is missing (or an empty folder) a working folder is laid out there first, as the
// demo's is without its companies: the mask file, "DATABASE.TXT" naming the database folder
// "DATABASE", "ETC", the official code lists, the print scripts and settings, the XML templates
// and the folders of drive C:. The company then gets the next folder of the database folder
// ("ARXEIO0" for the first, "ARXEIO2" for the third, ...) with every file as the installation
// provides it: no documents and no customers, the lock and in-use files, the code tables, the
// electronic formats, the invoice series and print settings as the demo ships them (from
// data/demo), and count files of its own for its journals, so that no journal of another folder is
// ever taken for one of its own. Its nine lines of "KORVEX.INI" (the name, the other eight empty)
// are written last, whole: until then the company choice does not offer it.
//
// A company folder that exists already is refused, naming it, and nothing is changed; so is a
// FOLDER that holds files but no company list, and a list of 16 companies (the most the company
// choice offers). Exit code: 0 added, 1 refused or failed, 2 usage.
#include <filesystem>
#include <iostream>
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

// The company name as "KORVEX.INI" holds it: at most 40 characters of code page 737, not blank.
std::string checkedName(const std::string& utf8) {
    const std::string cp = PLAT::utf8ToCp737(utf8);
    if (cp.find_first_not_of(' ') == std::string::npos) throw Refused("the company name is empty");
    if (PLAT::cp737ToUtf8(cp) != utf8) throw Refused("\"" + utf8 + "\": the name holds a character the program cannot show");
    if (cp.size() > 40) throw Refused("\"" + utf8 + "\": the name is longer than 40 characters");
    return cp;
}

// The company list with company NAME (CP737) added as company n (0-based): the count raised, the
// nine lines at their place, any lines after them kept. CP737 text with CR LF line ends.
std::string listWith(std::vector<std::string> lines, int n, const std::string& name) {
    const std::string first = lines.empty() ? std::string("COMPANIES=") : lines[0];
    const size_t eq = first.find('=');
    const std::string key = eq == std::string::npos ? std::string("COMPANIES=") : first.substr(0, eq + 1);
    if (lines.empty()) lines.push_back("");
    lines[0] = key + std::to_string(n + 1);
    const size_t at = 1 + size_t(n) * 9;
    if (lines.size() < at) lines.resize(at);
    INSTALL::Company c{};
    std::vector<std::string> mine = INSTALL::companyLines(c);
    for (std::string& l : mine) l = PLAT::utf8ToCp737(l);
    mine[0] += name;
    lines.insert(lines.begin() + std::ptrdiff_t(at), mine.begin(), mine.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// work: FOLDER made absolute; shown: FOLDER as given, for the messages.
int run(const fs::path& work, const fs::path& shown, const std::string& utf8Name) {
    const std::string name = checkedName(utf8Name);
    std::error_code ec;
    const bool exists = fs::exists(work, ec);
    if (exists && !fs::is_directory(work)) throw Refused(shown.string() + " is not a folder");
    const bool fresh = !exists || fs::is_empty(work);
    std::vector<std::string> list;
    if (fresh) {
        fs::create_directories(work);
        fs::current_path(work);
        INSTALL::makeWorkingFolder(".", "DATABASE", KORVEX_INSTALL_MSK);
        INSTALL::copyWorkingFiles(KORVEX_INSTALL_SOURCES, ".");
    } else {
        fs::current_path(work);
    }
    // From here on, names as the program sees them: relative to the working folder, "\" for "/",
    // without regard to case.
    const std::string db = PARAMS::GETDATABASEPATH();
    const std::string ini = db + "KORVEX.INI";
    if (!fresh) {
        const auto lines = PLAT::readLines(ini);
        if (!lines)
            throw Refused(shown.string() + " holds files but no company list " + (shown / PLAT::resolve(ini)).string() +
                          ": not a working folder of the program");
        list = *lines;
        if (PARAMS::parseCompanyList(list).n < 1)
            throw Refused((shown / PLAT::resolve(ini)).string() + ": the first line must give the number of companies after \"=\"");
    }
    const int n = fresh ? 0 : PARAMS::parseCompanyList(list).n;
    if (n >= 16) throw Refused((shown / PLAT::resolve(ini)).string() + " lists 16 companies, the most the company choice offers");
    const std::string folder = db + "ARXEIO" + std::to_string(n);
    const std::string dir = PLAT::resolve(folder);
    if (PLAT::fileExists(folder))
        throw Refused("the folder of company " + std::to_string(n + 1) + " exists: " + (shown / dir).string() +
                      " (nothing was changed)");
    INSTALL::installCompany(".", dir, KORVEX_INSTALL_SOURCES, 2, false);
    INSTALL::makeJournalCounts(dir);
    if (n == 0) INSTALL::makeExportCounter(PLAT::resolve(db.empty() ? std::string(".") : db));
    PLAT::writeWholeAtomic(ini, listWith(list, n, name));
    std::cout << "mkcompany: company " << n + 1 << " \"" << utf8Name << "\" in " << (work / dir).string() << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkcompany FOLDER NAME\n";
        return 2;
    }
    try {
        return run(fs::absolute(argv[1]), argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "mkcompany: " << e.what() << "\n";
    }
    return 1;
}
