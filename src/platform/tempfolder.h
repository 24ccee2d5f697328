// A folder of the program's own in the system's temporary folder ($TMPDIR, else /tmp), for copies
// of files that the program must not change where they are (the store checker completes a stopped
// store on a copy of the company's files). Nothing of it outlives the program: it is removed with
// the object, and on every other way out: quit, die and fatal (through the cleanup hooks), and a
// stop by SIGTERM, SIGHUP, SIGINT or SIGQUIT, which removes it at once, whatever the program was
// doing (no memory taken, no lock waited for), before the program ends as the signal ends it (the
// signal's earlier handler, when one was installed, runs after). Only SIGKILL or a power cut can
// leave it; the system clears its temporary folder at boot.
//
// Such a folder is the program's own by its name and by a marker file it holds from the start
// (".KORVEX-TEMP", made whole before the folder is used), locked (an OS lock on the open marker)
// for as long as the object keeps the folder: a folder whose marker no live program holds locked was
// left by one killed, and the next program that makes folders of the same prefix removes it at its
// start (removeLeftovers). A folder of that name without the marker, or with its marker locked, is
// never touched.
#pragma once
#include <string>

namespace PLAT {

class TempFolder {
public:
    // Makes the folder "<temporary folder>/<prefix>.XXXXXX"; made() false when none could be made
    // (why in error()).
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !dir.empty(); }
    // The folder (no "/" at its end); "" when none was made.
    const std::string& path() const { return dir; }
    const std::string& error() const { return why; }

    // Copies the file FROM (a path as the system names it; links followed) into the folder as NAME
    // (a name, no folder part), a new file; false when it cannot (why in error()).
    bool copyIn(const std::string& from, const std::string& name);

    // Removes the folder and all it holds now (the destructor does it too).
    void remove();

    // Removes the folders "<temporary folder>/<prefix>.XXXXXX" that programs killed while they kept
    // them left behind: each one that holds the marker, unlocked (no live program keeps it). The
    // number removed.
    static int removeLeftovers(const std::string& prefix);

private:
    std::string dir, why;
    int slot = -1;
    int cleanup = 0;
    int marker = -1;  // the open marker, locked
};

// A test mode of the copies: with KORVEX_COPY_REPORT naming a file, each file copied into a
// TempFolder is told there (one line "number name"); with KORVEX_PAUSE_AFTER_COPIES n, the program
// then waits after the n-th copy, for good, until a signal ends it, so that a test stops it in
// the middle of its copying at a known point.

}  // namespace PLAT
