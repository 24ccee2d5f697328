// Files as the program sees them: DOS-style names ("ARXEIO0\PAREDE.dat", "C:\KVXPOOL\KVX.TXT")
// resolved to the Linux file system relative to the working folder.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PLAT {

// "\" becomes "/"; every existing component is matched without regard to case (a component that
// does not exist keeps its spelling, so new files are created under the given name); a drive path
// "X:\..." maps to "drives/x/..." in the working folder (created on first use).
//
// A component is the entry spelled exactly as written when there is one (one look); else the first
// in byte order of the entries that differ from it in case only, taken from the folder's kept
// listing (see readFolderOnce), each confirmed by one look; else it is missing. The folder is not
// read again for it: its listing is kept from the company choice (the company folder) or from the
// first time a name of it was missing (any other folder), with the files this process made and
// removed there since. A file another workstation made after the listing is found under the name
// it was made with (the program spells each of its names one way), not under another spelling.
std::string resolve(const std::string& dosPath);

// Lists the folder (one reading of its entries) and keeps its names for the process, in place of
// any listing kept before: the company choice calls it for the company folder.
void readFolderOnce(const std::string& dosFolder);
// The names (as spelled on the disk, no folder part) of the folder that begin with prefix without
// regard to ASCII case, as far as they can be there: the kept listing (taken now when there is
// none) with the files this process made since and without those it removed, each confirmed by
// one look; in an open store's folder, as the store sees it. Sorted in byte order.
std::vector<std::string> namesBeginning(const std::string& dosFolder, const std::string& prefix);
// How many times this process has read a folder's entries (each listing, kept or by pattern).
uint64_t folderListings();
// A test mode: how many bytes this process has read from files of the name NAME (no folder part,
// ASCII case ignored) through PLAT::File and readWhole, from the disk (a capture's held bytes not
// counted), since countReads(true) (which starts the counts again); countReads(false) stops it.
void countReads(bool on);
uint64_t bytesRead(const std::string& name);
// Removes the hidden temporaries of whole-file writes that were stopped before their end
// (".NAME.xxxxxx", see writeWholeAtomic) that the folder's kept listing holds: those older than
// any write takes and that no live writer holds. The same is done for one file before each write
// of it through a temporary.
void removeStaleTemporaries(const std::string& dosFolder);

// Existence test of a name that may hold the wildcards * and ?; a folder counts as existing.
bool fileExists(const std::string& dosPath);
bool isDirectory(const std::string& dosPath);
// Size in bytes; -1 when the file is missing.
int64_t fileSize(const std::string& dosPath);

// Whole-file reads; nullopt when the file is missing or the name is no regular file (a folder, a
// device, a pipe). Other failures are fatal.
std::optional<std::string> readWhole(const std::string& dosPath);
// The same for a file the clerk names: nullopt for anything that is not a readable regular file
// (missing, a folder, a device, a pipe, no permission, a read error); never fatal.
std::optional<std::string> readNamed(const std::string& dosPath);
// Whole-file write: temporary file in the same folder (".NAME.xxxxxx", locked while it is written),
// fsync, rename over the old name.
void writeWholeAtomic(const std::string& dosPath, const std::string& bytes);
// The same for a file that must not exist yet: the complete file appears under the name only when
// no other file has it (another workstation may create it at the same moment). False when it had.
bool writeWholeNew(const std::string& dosPath, const std::string& bytes);
// Lines of a text file (CR LF or LF ends stripped); nullopt where readWhole gives it.
std::optional<std::vector<std::string>> readLines(const std::string& dosPath);
// The lines of a text file image, as readLines gives them.
std::vector<std::string> splitLines(const std::string& bytes);

bool removeFile(const std::string& dosPath);  // false when it was not there
void makeDirs(const std::string& dosPath);

// A file of fixed-size records read and written at byte offsets. Every failure is fatal
// (op and file named), except open() with mustExist = false on a missing file.
class File {
public:
    enum Mode {
        READ,
        READWRITE,
        CREATE /* create or truncate, read-write */,
        READWRITE_CREATE /* read-write, created empty when missing, never truncated */
    };
    File() = default;
    File(const std::string& dosPath, Mode mode) { open(dosPath, mode); }
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& o) noexcept : fd(o.fd), name(std::move(o.name)) { o.fd = -1; }

    // Returns false when the file is missing and mustExist is false.
    bool open(const std::string& dosPath, Mode mode, bool mustExist = true);
    void close();
    bool isOpen() const { return fd >= 0; }
    int handle() const { return fd; }
    const std::string& path() const { return name; }

    int64_t size() const;
    void readAt(int64_t off, void* buf, size_t n) const;   // exactly n bytes, else fatal
    size_t readSome(int64_t off, void* buf, size_t n) const;  // up to n bytes
    void writeAt(int64_t off, const void* buf, size_t n);
    void truncate(int64_t size);
    void sync();

private:
    int fd = -1;
    std::string name;
};

// The working folder (the current directory of the process at start).
std::string workDir();

// Renames a file, replacing a file of the new name; false when the source is missing.
bool renameExisting(const std::string& fromDosPath, const std::string& toDosPath);
// The names (without folder) of the files in a folder matching a pattern with * and ?, compared
// without regard to case, sorted.
std::vector<std::string> findFiles(const std::string& dosPattern);

}  // namespace PLAT
