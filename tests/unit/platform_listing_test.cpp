// The company folder is read once, at the company choice: a name missing as spelled is looked for in
// that listing (with the files this process made and removed since), never by reading the folder
// again; a file another workstation makes is found under the name it was made with. The hidden
// temporaries of whole-file writes that a stop left are removed there and at the file's next write,
// never one a live write may be using, another file's, or a hidden file of another kind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "helpers/fixture.h"
#include "platform/fatal.h"
#include "platform/fileops.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/oslock.h"

namespace fs = std::filesystem;
using TESTS::writeFile;

namespace {

class KeptListing : public ::testing::Test {
protected:
    void SetUp() override {
        PLAT::setThrowOnExit(true);
        work = std::make_unique<TESTS::TempWorkDir>();
        fs::create_directories("ARXEIO0");
        for (const char* n : {"PARDISK.dat", "2001.t44", "2001.O12", "2002.T44", "a.dat", "A.DAT", "x.dat", "OLD.T44"})
            writeFile(std::string("ARXEIO0/") + n, n);
        // The side files that make a listing costly.
        for (int i = 0; i < 300; ++i) writeFile("ARXEIO0/" + std::to_string(3000 + i) + ".T44", "side");
    }
    void TearDown() override { work.reset(); }
    static std::string at(const std::string& name) { return "ARXEIO0\\" + name; }
    static std::string onDisk(const std::string& name) { return "ARXEIO0/" + name; }
    std::unique_ptr<TESTS::TempWorkDir> work;
};

// A file's time of change set back, as a temporary left by a write stopped that long ago.
void age(const std::string& path, std::chrono::minutes back) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - back);
}

}  // namespace

TEST_F(KeptListing, ANameMissingAsSpelledIsAnsweredFromTheOneListing) {
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    // Found in another case (exact first, else the first in byte order), or missing and kept as
    // spelled: the names the company choice and the stores look for.
    const struct {
        std::string asked, resolved;
    } cases[] = {
        {"PARDISK.DAT", "PARDISK.dat"}, {"2001.T44", "2001.t44"},       {"2001.o12", "2001.O12"},
        {"a.dat", "a.dat"},             {"a.DAT", "A.DAT"},             {"X.DAT", "x.dat"},
        {"PARAUTO.DAT", "PARAUTO.DAT"}, {"TJOURNAL.DAT", "TJOURNAL.DAT"}, {"TEMP.DAT", "TEMP.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(PLAT::resolve(at(c.asked)), onDisk(c.resolved)) << c.asked;
    EXPECT_EQ(PLAT::readWhole(at("pardisk.DAT")).value_or("(none)"), "PARDISK.dat");
    EXPECT_FALSE(PLAT::fileExists(at("PARAUTO.DAT")));
    // The same inside a store (its capture of the folder's writes).
    {
        PLAT::Capture cap(at(""));
        for (const auto& c : cases) EXPECT_EQ(PLAT::resolve(at(c.asked)), onDisk(c.resolved)) << "in a store: " << c.asked;
        EXPECT_FALSE(PLAT::fileExists(at("PARAUTO.DAT")));
    }
    EXPECT_EQ(PLAT::namesBeginning(at(""), "2001."), (std::vector<std::string>{"2001.O12", "2001.t44"}));
    EXPECT_EQ(PLAT::namesBeginning(at(""), "a."), (std::vector<std::string>{"A.DAT", "a.dat"}));
    EXPECT_TRUE(PLAT::namesBeginning(at(""), "2003.").empty());
    EXPECT_EQ(PLAT::folderListings(), listed) << "the folder was read again";

    // The company choice reads it again: once.
    PLAT::readFolderOnce("ARXEIO0\\");
    EXPECT_EQ(PLAT::folderListings(), listed + 1);
}

// A folder the company choice did not list (the working folder, "ETC", a drive's folder, where other
// programs put files too) is listed at its first missing name, and kept while it does not change.
TEST_F(KeptListing, AnotherFolderIsListedAtItsFirstMissingNameAndKeptWhileItStands) {
    age("ARXEIO0", std::chrono::minutes(1));  // no change in the second it is listed
    const uint64_t before = PLAT::folderListings();
    EXPECT_EQ(PLAT::resolve(at("pardisk.dat")), onDisk("PARDISK.dat"));
    EXPECT_EQ(PLAT::folderListings(), before + 1);
    for (const char* n : {"PARAUTO.DAT", "PARDEFK.DAT", "2002.t44", "2001.T44"}) PLAT::resolve(at(n));
    EXPECT_EQ(PLAT::resolve(at("2002.t44")), onDisk("2002.T44"));
    EXPECT_EQ(PLAT::folderListings(), before + 1);
    // Another program puts a file there: it is found in any case.
    writeFile("ARXEIO0/answer.xml", "answer");
    EXPECT_EQ(PLAT::resolve(at("ANSWER.XML")), onDisk("answer.xml"));
    EXPECT_EQ(PLAT::folderListings(), before + 2);
}

// Another workstation's new file is found under the program's spelling of its name, at once; under
// another spelling only from the next company choice on.
TEST_F(KeptListing, AFileAnotherWorkstationMadeIsFoundAsSpelled) {
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    writeFile("ARXEIO0/TJOURNAL.DAT", "journal");
    writeFile("ARXEIO0/2005.T44", "box 44");
    EXPECT_EQ(PLAT::resolve(at("TJOURNAL.DAT")), onDisk("TJOURNAL.DAT"));
    EXPECT_EQ(PLAT::readWhole(at("TJOURNAL.DAT")).value_or("(none)"), "journal");
    EXPECT_TRUE(PLAT::fileExists(at("2005.T44")));
    {
        PLAT::Capture cap(at(""));
        EXPECT_EQ(PLAT::readWhole(at("2005.T44")).value_or("(none)"), "box 44");
    }
    EXPECT_EQ(PLAT::resolve(at("2005.t44")), onDisk("2005.t44"));
    EXPECT_EQ(PLAT::folderListings(), listed);
    PLAT::readFolderOnce("ARXEIO0\\");
    EXPECT_EQ(PLAT::resolve(at("2005.t44")), onDisk("2005.T44"));
    EXPECT_EQ(PLAT::namesBeginning(at(""), "2005."), std::vector<std::string>{"2005.T44"});
}

// What this process makes, renames and removes in the folder is what the kept listing answers,
// asked in another case, with no new reading of the folder.
TEST_F(KeptListing, TheFilesThisProcessMakesAndRemovesAreFollowed) {
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    PLAT::writeWholeAtomic(at("2010.T44"), "written whole");
    ASSERT_TRUE(PLAT::writeWholeNew(at("2011.T44"), "written new"));
    { PLAT::File f(at("2012.REC"), PLAT::File::CREATE); }
    { PLAT::File f(at("2013.REC"), PLAT::File::READWRITE_CREATE); }
    ASSERT_TRUE(PLAT::renameExisting(at("OLD.T44"), at("2014.T44")));
    ASSERT_TRUE(PLAT::removeFile(at("A.DAT")));
    ASSERT_TRUE(PLAT::removeFile(at("x.dat")));
    const struct {
        std::string asked, resolved;
    } cases[] = {
        {"2010.t44", "2010.T44"}, {"2011.t44", "2011.T44"}, {"2012.rec", "2012.REC"}, {"2013.rec", "2013.REC"},
        {"2014.t44", "2014.T44"}, {"old.t44", "old.t44"},   {"a.DAT", "a.dat"},       {"X.DAT", "X.DAT"},
    };
    for (const auto& c : cases) EXPECT_EQ(PLAT::resolve(at(c.asked)), onDisk(c.resolved)) << c.asked;
    EXPECT_EQ(PLAT::namesBeginning(at(""), "2014."), std::vector<std::string>{"2014.T44"});
    EXPECT_TRUE(PLAT::namesBeginning(at(""), "old.").empty());
    EXPECT_EQ(PLAT::namesBeginning(at(""), "A."), std::vector<std::string>{"a.dat"});

    // A store's writes, made by its journal: the file it moved is found under its new name only.
    PLAT::Journal j(at("ZJOURNAL.DAT"));
    std::vector<PLAT::JournalOp> ops;
    {
        PLAT::Capture cap(at(""));
        ASSERT_TRUE(PLAT::renameExisting(at("2002.T44"), at("2020.T44")));
        PLAT::writeWholeAtomic(at("2021.T44"), "stored");
        EXPECT_EQ(PLAT::resolve(at("2020.t44")), onDisk("2020.T44")) << "in the store";
        EXPECT_EQ(PLAT::namesBeginning(at(""), "202"), (std::vector<std::string>{"2020.T44", "2021.T44"}));
        ops = cap.take();
    }
    j.commit(ops, "TEST");
    EXPECT_EQ(PLAT::resolve(at("2020.t44")), onDisk("2020.T44"));
    EXPECT_EQ(PLAT::resolve(at("2021.t44")), onDisk("2021.T44"));
    EXPECT_EQ(PLAT::resolve(at("2002.t44")), onDisk("2002.t44"));
    EXPECT_EQ(PLAT::folderListings(), listed);
}

// The other ways the file layer changes a folder's names are followed alike: a file linked or
// renamed where it is kept, a file a store's journal removes, a damaged journal set aside under a
// name of its own.
TEST_F(KeptListing, EveryOtherChangeOfANameIsFollowed) {
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    ASSERT_TRUE(PLAT::linkFile(at("PARDISK.dat"), at("PARDISK.BAK")));
    PLAT::renameFile(at("2001.O12"), at("2001.O13"));
    std::vector<PLAT::JournalOp> ops;
    {
        PLAT::Capture cap(at(""));
        ASSERT_TRUE(PLAT::removeFile(at("2002.T44")));
        ops = cap.take();
    }
    PLAT::Journal(at("ZJOURNAL.DAT")).commit(ops, "TEST");
    writeFile("ARXEIO0/YJOURNAL.DAT", "not a journal");
    ASSERT_EQ(PLAT::Journal(at("YJOURNAL.DAT")).setAside(), "YJOURNAL.B01");
    const struct {
        std::string asked, resolved;
    } cases[] = {
        {"pardisk.bak", "PARDISK.BAK"}, {"2001.o13", "2001.O13"},         {"2001.o12", "2001.o12"},
        {"2002.t44", "2002.t44"},       {"yjournal.b01", "YJOURNAL.B01"}, {"pardisk.DAT", "PARDISK.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(PLAT::resolve(at(c.asked)), onDisk(c.resolved)) << c.asked;
    EXPECT_EQ(PLAT::namesBeginning(at(""), "2001."), (std::vector<std::string>{"2001.O13", "2001.t44"}));
    EXPECT_TRUE(PLAT::namesBeginning(at(""), "2002.").empty());
    EXPECT_EQ(PLAT::namesBeginning(at(""), "YJOURNAL."), (std::vector<std::string>{"YJOURNAL.B01", "YJOURNAL.DAT"}));
    EXPECT_EQ(PLAT::folderListings(), listed);
}

// The temporaries a stopped whole-file write leaves (".NAME.xxxxxx") go at the company choice when
// no write can be using them; every other hidden file stays.
TEST_F(KeptListing, StaleTemporariesGoAtTheCompanyChoice) {
    using std::chrono::minutes;
    const struct {
        const char* name;
        minutes old;
        bool locked, removed;
    } cases[] = {
        {".1500.T44.a1B2c3", minutes(60), false, true},   // a side editor's write stopped an hour ago
        {".PARDISK.DAT.Zz9Yy8", minutes(11), false, true},
        {".DJOURNAL.SEQ.k3J4h5", minutes(60 * 24), false, true},
        {".1501.T44.q1w2e3", minutes(0), false, false},   // just made: a write may be under way
        {".1502.T44.r4t5y6", minutes(60), true, false},   // its writer still holds it
        {".1500.T44.abc", minutes(60), false, false},     // not the writer's pattern
        {".1500.T44.ab-def", minutes(60), false, false},
        {".1500.T44.abcdef.x", minutes(60), false, false},
        {"..1500.T44.abcdef", minutes(60), false, false},
        {".#1500.T44", minutes(60), false, false},
        {".hidden", minutes(60), false, false},
        {"1500.T44.abcdef", minutes(60), false, false},   // not hidden
    };
    std::vector<int> held;
    for (const auto& c : cases) {
        writeFile(onDisk(c.name), "left");
        age(onDisk(c.name), c.old);
        if (c.locked) {
            const int fd = ::open(onDisk(c.name).c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(PLAT::tryLockFd(fd));
            held.push_back(fd);
        }
    }
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    PLAT::removeStaleTemporaries("ARXEIO0\\");
    EXPECT_EQ(PLAT::folderListings(), listed);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(onDisk(c.name)), !c.removed) << c.name;
    for (int fd : held) ::close(fd);
    // Its writer gone, the old one goes at the next company choice.
    PLAT::readFolderOnce("ARXEIO0\\");
    PLAT::removeStaleTemporaries("ARXEIO0\\");
    EXPECT_FALSE(fs::exists(onDisk(".1502.T44.r4t5y6")));
    EXPECT_TRUE(fs::exists(onDisk(".1501.T44.q1w2e3")));
}

// The next write of a file through a temporary removes that file's stale temporaries first, and
// only those.
TEST_F(KeptListing, AFilesStaleTemporariesGoAtItsNextWrite) {
    using std::chrono::minutes;
    const struct {
        const char* name;
        minutes old;
        bool removed;
    } cases[] = {
        {".1600.T44.a1a1a1", minutes(30), true},
        {".1600.T44.B2B2B2", minutes(30), true},
        {".1600.T44.c3c3c3", minutes(0), false},  // a write of another workstation may be under way
        {".1601.T44.d4d4d4", minutes(30), false},  // another file's
        {".1600.T4.e5e5e5", minutes(30), false},
        {".1600.T44.f6f6", minutes(30), false},
    };
    for (const auto& c : cases) {
        writeFile(onDisk(c.name), "left");
        age(onDisk(c.name), c.old);
    }
    writeFile(onDisk("1600.T44"), "before");
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    PLAT::writeWholeAtomic(at("1600.T44"), "after");
    EXPECT_EQ(PLAT::readWhole(at("1600.T44")).value_or("(none)"), "after");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(onDisk(c.name)), !c.removed) << c.name;
    // Its name spelled in another case: its temporaries are the same.
    age(onDisk(".1601.T44.d4d4d4"), minutes(30));
    ASSERT_TRUE(PLAT::writeWholeNew(at("1601.t44"), "new"));
    EXPECT_FALSE(fs::exists(onDisk(".1601.T44.d4d4d4")));
    EXPECT_EQ(PLAT::folderListings(), listed);
    // No temporary of the writes themselves is left.
    size_t hidden = 0;
    for (const auto& e : fs::directory_iterator("ARXEIO0")) hidden += e.path().filename().string()[0] == '.';
    EXPECT_EQ(hidden, 3u);
}

// The hidden copies of the journals' count files go at the company choice from its one listing.
TEST_F(KeptListing, CountFileLeftoversGoFromTheOneListing) {
    for (const char* n : {".AJOURNAL.SEQ.Qz81aB", ".tjournal.seq.x1Y2z3", ".SEIRES.DAT.Qz81aB"}) writeFile(onDisk(n), "x");
    PLAT::readFolderOnce("ARXEIO0\\");
    const uint64_t listed = PLAT::folderListings();
    PLAT::Journal::removeCountLeftovers({PLAT::Journal(at("AJOURNAL.DAT")), PLAT::Journal(at("TJOURNAL.DAT"))});
    EXPECT_EQ(PLAT::folderListings(), listed);
    EXPECT_FALSE(fs::exists(onDisk(".AJOURNAL.SEQ.Qz81aB")));
    EXPECT_FALSE(fs::exists(onDisk(".tjournal.seq.x1Y2z3")));
    EXPECT_TRUE(fs::exists(onDisk(".SEIRES.DAT.Qz81aB")));
}
