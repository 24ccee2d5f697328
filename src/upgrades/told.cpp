// What the clerk is told after the sequence of a company choice: the stopped stores completed, and
// the files found damaged or of a size no layout has, each named once, in boxes until a key is
// pressed.
#include <algorithm>
#include <cstdint>

#include "common/jnotices.h"
#include "common/umas.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "screen/scr.h"
#include "upgrades/rebuilds.h"

namespace REBUILDS {

namespace {

std::vector<std::string>& told() {
    static std::vector<std::string> t;
    return t;
}

std::vector<std::string>& done() {
    static std::vector<std::string> t;
    return t;
}

// The lines T under HEADING (UTF-8), six to a box over rows 16 to 24 in the colours ATTR; the
// screen under it comes back after each key.
void showBoxes(const std::vector<std::string>& t, const char* heading, uint8_t attr) {
    constexpr size_t LINES = 6, WIDTH = 74;
    for (size_t from = 0; from < t.size(); from += LINES) {
        const size_t n = std::min(LINES, t.size() - from);
        UMAS::CONV box = UMAS::CONV::make(3, 16, 3 + int(WIDTH) + 1, 16 + int(n) + 2);
        for (int y = 0; y < box.H(); ++y)
            for (int x = 0; x < box.W(); ++x) {
                box.ch(x, y) = ' ';
                box.at(x, y) = attr;
            }
        SCR::CALLM(&box, true);
        SCR::PRINT(5, 16, PLAT::gr(heading));
        for (size_t i = 0; i < n; ++i) SCR::PRINT(4, 17 + int(i), UMAS::padTo(t[from + i], WIDTH));
        PLAT::con().readKey();
        SCR::RECALL();
    }
}

}  // namespace

void TELL(const std::string& line) {
    auto& t = told();
    if (std::find(t.begin(), t.end(), line) == t.end()) t.push_back(line);
}

void TELLDONE(const std::string& line) {
    auto& t = done();
    if (std::find(t.begin(), t.end(), line) == t.end()) t.push_back(line);
}

void reportTold() {
    // Taken out first: whatever ends the showing, nothing is told twice.
    std::vector<std::string> t, d;
    t.swap(told());
    d.swap(done());
    showBoxes(d, "ΕΝΗΜΕΡΩΣΗ ΑΡΧΕΙΩΝ (Πατήστε ένα πλήκτρο)", 0x1F);
    // A stopped store completed leaves nothing wrong: it is told as done, apart from the problems,
    // which follow under their own heading.
    std::vector<std::string> completed, problems;
    for (std::string& l : t) (JNOTICES::ISCOMPLETED(l) ? completed : problems).push_back(std::move(l));
    showBoxes(completed, "ΟΛΟΚΛΗΡΩΣΗ ΔΙΑΚΟΠΕΙΣΩΝ ΚΑΤΑΧΩΡΗΣΕΩΝ (Πατήστε ένα πλήκτρο)", 0x1F);
    showBoxes(problems, "ΠΡΟΣΟΧΗ: ΑΡΧΕΙΑ ΜΕ ΠΡΟΒΛΗΜΑ (Πατήστε ένα πλήκτρο)", 0x4F);
}

}  // namespace REBUILDS
