// Internal to the store: a planned update over a set of record files. Reads see the update's own
// writes; nothing reaches the disk until commit(), which makes the writes all or nothing through
// the stores' journal (or, inside a group of updates, holds them for the group's one commit). A
// read outside a file throws Damaged.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace STORE {

// The company folder DIR as the store's files are named in it: ending in a folder separator.
std::string withSlash(const std::string& dir);

struct Damaged {
    std::string file;
    std::string what;
    bool missing = false;  // the file is gone
};

class Tx {
public:
    explicit Tx(std::string dir) : dir(std::move(dir)) {}
    ~Tx();
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;
    // Opens a store file of the folder. Returns its handle within this update; a missing one
    // throws Damaged (missing), so that the update is refused naming it and nothing is written.
    int open(const std::string& name, bool write);
    int64_t size(int f) const { return files[size_t(f)]->logical; }
    int64_t records(int f, int recSize) const { return size(f) / recSize; }
    const std::string& name(int f) const { return files[size_t(f)]->name; }
    // Exactly n bytes inside the file, else Damaged.
    void read(int f, int64_t off, void* buf, size_t n);
    bool inside(int f, int64_t off, size_t n) const { return off >= 0 && off + int64_t(n) <= size(f); }
    // The whole file as this update sees it (its planned writes included), read from the disk in
    // one piece and kept up with the later writes of the update: for walks over every list of an
    // index. Within a group of updates the image one update kept is handed on to the next that
    // opens the file (the group's writes are all made through them), so that the file is read once.
    const std::string& image(int f);
    // A number that changes whenever the file's image changes (a write, a reading from the disk):
    // two images of one file with the same generation hold the same bytes.
    uint64_t generation(int f) const { return files[size_t(f)]->gen; }
    bool hasImage(int f) const { return files[size_t(f)]->hasImg; }
    void write(int f, int64_t off, const void* buf, size_t n);
    void write(int f, int64_t off, const std::string& b) { write(f, off, b.data(), b.size()); }
    // Cuts the file to n bytes (planned like a write).
    void truncate(int f, int64_t n);
    // Makes the planned writes as one store of the journal, `what` naming the document for the
    // clerk should the store be stopped midway; inside an open Group they join the group's store.
    void commit(const std::string& what);
    size_t pendingWrites() const { return log.size(); }
    [[noreturn]] void damaged(int f, const std::string& what) const { throw Damaged{name(f), what}; }

private:
    static constexpr int64_t PAGE = 4096;
    struct F {
        PLAT::File file;
        std::string name;
        std::string base;     // the name in the folder, as spelled on the disk
        int64_t disk = 0;     // size on disk when opened
        int64_t logical = 0;  // size with the planned writes
        std::map<int64_t, std::vector<uint8_t>> pages;
        bool hasImg = false;
        std::string img;  // image(): the whole file with the planned writes
        uint64_t gen = 0;
    };
    struct W {
        int f;
        int64_t off;
        std::vector<uint8_t> bytes;
        bool cut = false;  // truncate to off
    };
    std::vector<uint8_t>& page(F& x, int64_t p);
    std::string dir;
    std::vector<std::unique_ptr<F>> files;
    std::vector<bool> writable;
    std::vector<W> log;
};

}  // namespace STORE
