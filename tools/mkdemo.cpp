// mkdemo SRCDIR MSK DEST: lays out the demo installation in DEST.
// Nothing that exists is overwritten except the mask file. Files under SRCDIR (data/demo) are
// copied to the working folder as they are, except those ending in ".utf8", which are written
// without that ending as CP737 text with CR LF line ends, and those ending in ".w1253" (the official
// code lists), written without that ending as Windows-1253 text with CR LF line ends. The folder
// "tables" holds the starting contents of the code tables, filled into every company folder, and
// the folder "invoicing" those of the invoice parameter files and of the export invoices' box maps
// and layouts, the folder "documents" the layouts and box maps of the other layout-driven documents.
//
// The XML input templates of the demo ("CC315A.TXT", "GOOITE.TXT", ... "DE015_2.TXT") are small
// ones of our own design for the XML runs (entry summary declaration, arrival notification,
// manifest and manifest request): a line "<tag>N" is filled with value code N; a closing tag stands
// on a line of its own; "%" lets a line with ">" pass whole. The manifest header carries the
// package and mass totals.
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "shell/install.h"
#include "shell/install_customers.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: mkdemo SRCDIR MSK DEST\n";
        return 2;
    }
    try {
        fs::path src(argv[1]), dest(argv[3]);
        INSTALL::makeInstallation(dest.string(), "DATABASE", INSTALL::demoCompanies(), argv[2]);
        // The first company signs its invoices through the stand-in signing server (make run).
        INSTALL::makeSigningSettings(dest.string(), (dest / "DATABASE" / "ARXEIO0").string(), "C:\\EAFDSS",
                                     "drives/c/EAFDSS", 1, "KVX00000001");
        for (size_t i = 0; i < INSTALL::demoCompanies().size(); ++i)
            INSTALL::seedDemoCustomers((dest / "DATABASE" / ("ARXEIO" + std::to_string(i))).string());
        INSTALL::copyWorkingFiles(src.string(), dest.string());
        INSTALL::makeExportCounter((dest / "DATABASE").string());
        // Invoicing as an agency does it: the first company prints three copies of an invoice, each
        // signed (make run starts the signing stand-in), the second two, unsigned.
        for (size_t i = 0; i < INSTALL::demoCompanies().size(); ++i)
            INSTALL::installCompany(dest.string(), (dest / "DATABASE" / ("ARXEIO" + std::to_string(i))).string(),
                                    src.string(), i == 0 ? 3 : 2, i == 0);
    } catch (const std::exception& e) {
        std::cerr << "mkdemo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
