/*
 * Lays out an installation on disk: the working folder with its database folder and company list,
 * then one folder per company holding lock files, counters, parameter files, empty code tables and
 * customer files, the series tables and the document stores. Nearly every file goes through
 * writeMissing, so running any step again over a folder in use keeps what is there. The mask file
 * copied by makeWorkingFolder is the exception and is always replaced. makeInstallation runs
 * makeWorkingFolder, writes the company list and then makes each company folder. installCompany
 * makes one company folder and then seeds it from the sources; the seeding steps only fill files
 * that are still as makeCompanyFolder left them.
 */
#include "shell/install.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/umas.h"
#include "config/params.h"
#include "declarations/dias.h"
#include "declarations/store.h"
#include "invoicing/apod0.h"
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "shell/install_customers.h"

namespace fs = std::filesystem;

namespace INSTALL {

// Only slot index 0 is set; every other slot stays value-initialised to zero.
PARAMS::SEIRESTABLE installedSeries() {
    PARAMS::SEIRESTABLE series{};
    series[0].AA = 1;
    series[0].MIKSEL = 66;
    series[0].POLAP = 1;
    series[0].PORTA = 1;
    return series;
}

std::string seriesImage(const PARAMS::SEIRESTABLE& t) {
    // The buffer must already be SEIRES_SIZE bytes, because encodeSEIRES writes through a raw
    // pointer into it.
    std::string img(PARAMS::SEIRES_SIZE, '\0');
    PARAMS::encodeSEIRES(t, reinterpret_cast<uint8_t*>(img.data()));
    return img;
}

namespace {

// Every file written through this helper keeps an existing copy untouched.
void writeBytes(const fs::path& p, const std::string& bytes) { writeMissing(p.string(), bytes); }

// The labels of the twenty general switches as stored in "PAREDE".
const char* const SWITCH_LABELS[20] = {
    "ΣΥΣΚΕΥΑΣΙΑ ΜΕ ΚΩΔΙΚΟ",          "ΠΕΛΑΤΗΣ ΑΠΟ ΑΛΦΑΒΗΤΙΚΟ",       "ΚΕΙΜΕΝΟ ΘΕΩΡΗΣΗΣ ΕΚΤΥΠΩΣΗΣ",
    "ΓΡΑΜΜΕΣ ΚΑΛΩΣ ΕΞΑΓΩΓΗΣ",         "ΕΝΔΕΙΞΗ ΧΩΡΑΣ GR",             "ΕΝΤΟΝΗ ΕΚΤΥΠΩΣΗ",
    "ΠΟΣΑ ΚΑΡΤΕΛΩΝ ΣΕ ΕΥΡΩ",          "ΣΥΜΠΛΗΡΩΣΗ ΑΠΟ ΚΕΙΜΕΝΟ T1",    "ΣΥΜΠΛΗΡΩΣΗ ΠΕΛΑΤΗ",
    "ΔΙΑΙΡΕΣΗ ΠΟΣΟΥ Α",               "ΔΙΑΙΡΕΣΗ ΠΟΣΟΥ Β",             "ΔΕΚΑΔΙΚΑ ΣΥΝΤΕΛΕΣΤΗ",
    "ΠΑΡΑΣΤΑΤΙΚΑ ΘΕΣΗΣ 44",           "ΠΕΡΙΓΡΑΦΗ ΕΙΔΟΥΣ ΗΛΕΚΤΡ.",     "ΧΡΕΩΣΗ ΡΑΕΕ",
    "ΔΕΚΑΔΙΚΑ ΠΟΣΟΤΗΤΑΣ",             "ΕΤΗΣΙΑ ΚΑΤΑΣΤΑΣΗ",             "ΣΥΜΠΛΗΡΩΣΗ TIR",
    "ΟΝΟΜΑ ΣΤΗΝ ΕΞΑΓΩΓΗ",             "ΗΛΕΚΤΡΟΝΙΚΕΣ ΜΟΡΦΕΣ Q"};

}  // namespace

// Installation files are written only where they are missing: laying out an installation again
// never overwrites the data of one in use.
void writeMissing(const std::string& path, const std::string& bytes) {
    // Any existing file is left as it stands, even an empty one; only a missing path is created,
    // and it is written whole.
    if (!fs::exists(path)) PLAT::writeWholeAtomic(path, bytes);
}

void writeCp737Text(const std::string& path, const std::vector<std::string>& utf8Lines) {
    std::string out;
    // Each line is converted on its own, and CR LF follows every line including the last. An empty
    // vector still creates an empty file where none exists.
    for (const auto& l : utf8Lines) out += PLAT::utf8ToCp737(l) + "\r\n";
    writeBytes(path, out);
}

void writeCp1253Text(const std::string& path, const std::vector<std::string>& utf8Lines) {
    std::string out;
    // The text goes from UTF-8 to CP737 first, and only that result is converted to Windows-1253.
    for (const auto& l : utf8Lines) out += PLAT::cp737ToCp1253(PLAT::utf8ToCp737(l)) + "\r\n";
    writeBytes(path, out);
}

void makeCompanyFolder(const std::string& dir) {
    fs::create_directories(dir);
    fs::path d(dir);
    // Twelve lock files, each holding a single zero byte.
    for (const char* lock : {"FMAS", "FDIA", "FBIS", "FYPO", "FPAR", "FTIM", "FPEL", "FKVD", "FEMP", "F105", "FAPO", "FREB"})
        writeBytes(d / (std::string(lock) + ".DAT"), std::string(1, '\0'));
    writeBytes(d / "NUDI.DAT", std::string(44, '\0'));
    writeBytes(d / "NUTI.DAT", std::string(28, '\0'));
    writeBytes(d / "NUAP.DAT", std::string(24, '\0'));
    // The next declaration number to propose.
    writeBytes(d / "DAR.DAT", "1         \r\n");

    // The array has 21 entries and entry 0 carries no label: switch i takes SWITCH_LABELS[i - 1],
    // so switch 1 gets the first label.
    std::array<UMAS::RECPAREDE, 21> sw{};
    for (int i = 1; i <= 20; ++i) sw[size_t(i)].MAL = PLAT::utf8ToCp737(SWITCH_LABELS[i - 1]);
    // Switch 7 stays 0: the ledgers and reports show euros (1 would show drachmas).
    writeBytes(d / "PAREDE.dat", UMAS::encodePAREDE(sw));
    writeBytes(d / "TAX.dat", std::string(UMAS::PTAX_SIZE, '\0'));
    writeBytes(d / "PARTIM1.dat", std::string(PARAMS::PARTIM1_SIZE, '\0'));
    writeBytes(d / "PARTIM2.dat", std::string(PARAMS::PARTIM2_SIZE, '\0'));
    writeBytes(d / "PARTIM3.dat", std::string(PARAMS::PARTIM3_SIZE, '\0'));
    writeBytes(d / "PARTIM4.dat", std::string(PARAMS::PARTIM4_SIZE, '\0'));
    // The document field maps are not installed: a layout without its map takes its captions
    // from the fixed texts until the map is first stored.
    for (const char* layout : {"PARinv1", "PARinv2", "PAREUR1", "PARPITA", "PARZON", "PARZOB", "PARDDD", "PARDILL", "PARTIR"})
        writeBytes(d / (std::string(layout) + ".dat"), std::string(PARAMS::PARDOC_SIZE, '\0'));
    // Each of the PARTIM7_FORMATS names is written twice, once with the prefix "N" and once with
    // "Q", all zero-filled.
    for (const char* prefix : {"N", "Q"})
        for (int i = 0; i < PARAMS::PARTIM7_FORMATS; ++i)
            writeBytes(d / (prefix + std::string(PARAMS::PARTIM7_NAMES[i]) + ".dat"),
                       std::string(PARAMS::PARTIM7_SIZE, '\0'));

    // The same encoded image is used for all three series files.
    const std::string img = seriesImage(installedSeries());
    for (const char* name : {"SEIRES.DAT", "PSEIRES.DAT", "ISEIRES.DAT"}) writeBytes(d / name, img);
    // The code tables are created here empty; seedCodeTables later fills only those still equal to
    // this empty state.
    makeCodeTables(dir);

    seedCustomerFiles(dir);
    // The declaration and continuation-sheet stores, empty.
    STORE::installFiles(dir);
    DIAS::installTemplates(dir);  // the declaration templates, every slot free
    TIM::makeInvoiceFiles(dir);
    APOD0::makeReceiptFiles(dir);
    // No document is cancelled yet: the customers' totals hold none.
    TIM::MAKEUNPOSTEDMARK(dir);
    // The day tables are made with the days of 1990 to 2049: the markers of both widenings, read-only.
    for (const char* marker : {"OK2010.DAT", "OK2049.DAT"})
        if (!fs::exists(d / marker)) {
            // The exists check above also guards the permission change, so a marker already there
            // keeps whatever permissions it has.
            writeBytes(d / marker, std::string(4, '\0'));
            // Removes the write bit for owner, group and others, leaving read bits as they were.
            fs::permissions(d / marker, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
}

void makeWorkingFolder(const std::string& workDir, const std::string& dbName, const std::string& msk) {
    fs::path w(workDir);
    fs::create_directories(w / "ETC");
    fs::create_directories(w / dbName);
    // For dbName "DB" the file holds D, B, a backslash and CR LF. Because it is written only where
    // missing, a later call with another dbName leaves the old name in place.
    writeBytes(w / "DATABASE.TXT", dbName + "\\\r\n");
    if (!msk.empty()) {
        std::ifstream in(msk, std::ios::binary);
        // Throws before the mask is written, but ETC and the database folder have already been
        // created by this point.
        if (!in) throw std::runtime_error("cannot read " + msk);
        // Written directly rather than through writeMissing, so an existing KORVEX.MSK is always
        // replaced.
        PLAT::writeWholeAtomic((w / "KORVEX.MSK").string(),
                               std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

const std::array<const char*, 9>& companyKeys() {
    static const std::array<const char*, 9> keys = {"NAME", "LINE2", "LINE3", "LINE4", "AFM",
                                                    "LINE6", "TOWN",  "LINE8", "LINE9"};
    return keys;
}

std::vector<std::string> companyLines(const Company& c) {
    std::vector<std::string> lines;
    // Each line is key "=" value, for example "NAME=" followed by the company name; the text stays
    // UTF-8 until writeCp737Text converts it.
    for (size_t j = 0; j < 9; ++j) lines.push_back(std::string(companyKeys()[j]) + "=" + c[j]);
    return lines;
}

std::vector<std::string> companyListLines(const std::vector<Company>& companies) {
    // The count line comes first, then nine lines per company: two companies give 1 + 18 = 19
    // lines.
    std::vector<std::string> ini{"COMPANIES=" + std::to_string(companies.size())};
    for (const auto& c : companies)
        for (const std::string& l : companyLines(c)) ini.push_back(l);
    return ini;
}

void makeInstallation(const std::string& workDir, const std::string& dbName, const std::vector<Company>& companies,
                      const std::string& msk) {
    const fs::path w(workDir);
    makeWorkingFolder(workDir, dbName, msk);
    writeCp737Text((w / dbName / "KORVEX.INI").string(), companyListLines(companies));
    // Company folders are named ARXEIO0, ARXEIO1, … in list order, so folder i belongs to the i-th
    // company block of KORVEX.INI.
    for (size_t i = 0; i < companies.size(); ++i)
        makeCompanyFolder((w / dbName / ("ARXEIO" + std::to_string(i))).string());
}

void copyWorkingFiles(const std::string& srcDir, const std::string& workDir) {
    const fs::path src(srcDir), dest(workDir);
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        // Directories and ".keep" placeholder files are never copied.
        if (!e.is_regular_file() || e.path().filename() == ".keep") continue;
        const fs::path rel = fs::relative(e.path(), src);
        // Only the first component of the relative path is tested, so whole subtrees under those
        // three names are skipped.
        if (*rel.begin() == "tables" || *rel.begin() == "invoicing" || *rel.begin() == "documents") continue;
        const fs::path out = dest / rel;
        const bool converted = rel.extension() == ".utf8" || rel.extension() == ".w1253";
        // Converted files lose their last extension: "a/list.txt.utf8" becomes "a/list.txt".
        // Existence is checked on that target name, so a converted file already present is not
        // rewritten.
        const fs::path made = converted ? out.parent_path() / out.stem() : out;
        if (!fs::exists(made)) {
            fs::create_directories(out.parent_path());
            std::ifstream in(e.path(), std::ios::binary);
            if (!converted) {
                writeBytes(out, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
            } else {
                std::vector<std::string> lines;
                for (std::string l; std::getline(in, l);) {
                    // The trailing CR of CR LF sources is dropped, since the writers add their own
                    // CR LF and would otherwise double it.
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    lines.push_back(l);
                }
                if (rel.extension() == ".utf8")
                    writeCp737Text(made.string(), lines);
                else
                    writeCp1253Text(made.string(), lines);
            }
        }
        // A script is made executable also where it was there already (a lay-out stopped between
        // its write and this).
        if (rel.extension() == ".sh")
            fs::permissions(made, fs::perms::owner_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    fs::create_directories(dest / "drives" / "c" / "XML");
}

void installCompany(const std::string& workDir, const std::string& dir, const std::string& srcDir, uint8_t copies,
                    bool signs) {
    const fs::path src(srcDir);
    // The empty installed files must exist first, because the seeding steps below fill only files
    // still empty as installed.
    makeCompanyFolder(dir);
    seedCodeTables(dir, (src / "tables").string());
    seedSubmission(workDir, dir, (src / "tables" / "eformats").string());
    seedInvoicing(dir, (src / "invoicing").string());
    seedDocuments(dir, (src / "documents").string());
    setupSeries(dir, copies, signs);
}

void makeJournalCounts(const std::string& dir) {
    for (const char* journal : {STORE::JOURNAL_FILE, TIM::TJOURNAL, APOD0::AJOURNAL}) {
        // The count file's path is derived by PLAT::Journal from the journal's path. A new
        // identity is drawn on every call, but writeMissing discards it when the count file
        // already exists.
        const std::string count = PLAT::Journal((fs::path(dir) / journal).string()).countFile();
        writeMissing(count, PLAT::encodeJournalCount({PLAT::drawJournalIdentity(), 0}));
    }
}

std::vector<Company> demoCompanies() {
    return {
        Company{"ΑΦΟΙ ΠΑΠΑΔΟΠΟΥΛΟΙ Ο.Ε. ΕΚΤΕΛΩΝΙΣΤΕΣ", "ΕΚΤΕΛΩΝΙΣΤΙΚΕΣ ΕΡΓΑΣΙΕΣ",
                "ΑΚΤΗ ΜΙΑΟΥΛΗ 12, 185 35 ΠΕΙΡΑΙΑΣ", "ΤΗΛ. 210 4100000  FAX 210 4100001",
                "Α.Φ.Μ.: 099999999 Δ.Ο.Υ. ΦΑΕ ΠΕΙΡΑΙΑ", "", "ΠΕΙΡΑΙΑΣ", "", ""},
        Company{"ΓΕΩΡΓΙΟΥ ΕΚΤΕΛΩΝΙΣΤΙΚΗ Α.Ε.", "ΕΚΤΕΛΩΝΙΣΜΟΙ - ΔΙΑΜΕΤΑΦΟΡΙΚΕΣ",
                "ΛΙΜΑΝΙ ΘΕΣΣΑΛΟΝΙΚΗΣ, ΠΥΛΗ 16", "ΤΗΛ. 2310 500000",
                "Α.Φ.Μ.: 088888888 Δ.Ο.Υ. ΦΑΕ ΘΕΣΣΑΛΟΝΙΚΗΣ", "", "ΘΕΣΣΑΛΟΝΙΚΗ", "", ""},
    };
}

}  // namespace INSTALL
