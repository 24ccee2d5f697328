// Names that differ in case only: a name that exists as spelled is that file, whichever way the file
// layer looks (the path as spelled, a folder spelled in another case, the name's spellings, one
// listing of the folder, a store's capture before and after it read its listing); a name that
// exists only in other spellings is the first of them in byte order.
#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/fixture.h"
#include "platform/codepage.h"
#include "platform/fatal.h"
#include "platform/filehooks.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace fs = std::filesystem;
using TESTS::writeFile;

namespace {

std::string cp(const char* utf8) { return PLAT::utf8ToCp737(utf8); }

class NamesInCase : public ::testing::Test {
protected:
    void SetUp() override {
        PLAT::setThrowOnExit(true);
        work = std::make_unique<TESTS::TempWorkDir>();
        fs::create_directories("ARXEIO0");
        // Pairs differing in case only: short ASCII names (looked for by their spellings), long
        // ones and ones with a byte outside ASCII (looked for in a listing).
        for (const std::string& n : names()) writeFile("ARXEIO0/" + n, n);
    }
    void TearDown() override { work.reset(); }
    static std::vector<std::string> names() {
        return {"a.dat", "A.DAT", "declaration.long", "DECLARATION.LONG", cp("Δήλωση") + ".txt",
                cp("Δήλωση") + ".TXT"};
    }
    // A name missing as spelled and the file it stands for: the first in byte order of its pair.
    static std::vector<std::pair<std::string, std::string>> otherSpellings() {
        return {{"a.DAT", "A.DAT"}, {"Declaration.Long", "DECLARATION.LONG"},
                {cp("Δήλωση") + ".Txt", cp("Δήλωση") + ".TXT"}};
    }
    // Every name resolves as it should, written as the store's folder spells it and in another
    // case, and reads that file's own bytes.
    static void expectEachItself(const std::string& where) {
        for (const std::string& n : names()) {
            EXPECT_EQ(PLAT::resolve("ARXEIO0\\" + n), "ARXEIO0/" + n) << where << ": " << n;
            EXPECT_EQ(PLAT::resolve("arxeio0\\" + n), "ARXEIO0/" + n) << where << ", the folder in another case: " << n;
            EXPECT_EQ(PLAT::readWhole("ARXEIO0\\" + n).value_or("(none)"), n) << where << ": " << n;
        }
        for (const auto& [asked, file] : otherSpellings()) {
            EXPECT_EQ(PLAT::resolve("ARXEIO0\\" + asked), "ARXEIO0/" + file) << where << ": " << asked;
            EXPECT_EQ(PLAT::resolve("arxeio0\\" + asked), "ARXEIO0/" + file) << where << ": " << asked;
        }
    }
    std::unique_ptr<TESTS::TempWorkDir> work;
};

}  // namespace

TEST_F(NamesInCase, ANameThatExistsAsSpelledIsThatFileEveryWay) {
    expectEachItself("outside a store");
    {
        PLAT::Capture cap("ARXEIO0\\");
        expectEachItself("in a capture");
        EXPECT_EQ(PLAT::resolve("ARXEIO0\\NOSUCHNAME.LONGER"), "ARXEIO0/NOSUCHNAME.LONGER");
        expectEachItself("in a capture, after a name missing in every spelling");
    }
    // The listing taken again (a company choice) answers the same.
    PLAT::readFolderOnce("ARXEIO0\\");
    expectEachItself("after the listing was taken again");
}

// Inside a store the folder is what the store sees: a file it made is found in any case as the name
// it made, and a file it removed is no more found, in either case, before its listing is read or
// after.
TEST_F(NamesInCase, TheStoresOwnFilesAreFoundInAnyCaseAndItsRemovedOnesAreGone) {
    for (const bool listedFirst : {false, true}) {
        SCOPED_TRACE(listedFirst ? "the listing taken first" : "the listing taken at the first missing name");
        PLAT::Capture cap("ARXEIO0\\");
        if (listedFirst) PLAT::readFolderOnce("ARXEIO0\\");
        PLAT::writeWholeAtomic("ARXEIO0\\502.T44", "MADE");
        for (const char* asked : {"502.T44", "502.t44"}) {
            EXPECT_EQ(PLAT::resolve(std::string("ARXEIO0\\") + asked), "ARXEIO0/502.T44") << asked;
            EXPECT_EQ(PLAT::readWhole(std::string("ARXEIO0\\") + asked).value_or("(none)"), "MADE") << asked;
        }
        // "a.dat" removed: its other spelling "A.DAT" is what the name now stands for.
        ASSERT_TRUE(PLAT::removeFile("ARXEIO0\\a.dat"));
        EXPECT_EQ(PLAT::resolve("ARXEIO0\\a.dat"), "ARXEIO0/A.DAT");
        EXPECT_EQ(PLAT::readWhole("ARXEIO0\\a.dat").value_or("(none)"), "A.DAT");
        // Both spellings removed: neither is found.
        ASSERT_TRUE(PLAT::removeFile("ARXEIO0\\A.DAT"));
        EXPECT_FALSE(PLAT::readWhole("ARXEIO0\\a.dat").has_value());
        EXPECT_FALSE(PLAT::fileExists("ARXEIO0\\A.dat"));
    }
    // Nothing of it reached the disk: the captures were never committed.
    EXPECT_FALSE(fs::exists("ARXEIO0/502.T44"));
    EXPECT_TRUE(fs::exists("ARXEIO0/a.dat"));
}
