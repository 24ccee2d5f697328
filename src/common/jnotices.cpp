// JNOTICES: the journals' notices, one wording for every kind of store.
#include "common/jnotices.h"

#include "platform/codepage.h"

namespace JNOTICES {

// Builds the clerk's notices about the journals by joining Greek fixed wording, passed through
// PLAT::gr, with the file, document, kind or count names the caller gives, which are appended
// unchanged. COMPLETED, ISCOMPLETED, COMPLETEDHEAD and WAITING share their wording through
// stopped, and ISCOMPLETED recognises COMPLETED's lines by that same text. The several-kinds OLDER
// builds on the single-kind one and may move its advice to a third line.
std::string SETASIDE(const std::string& journal, const std::string& kept) {
    return PLAT::gr("ΑΡΧΕΙΟ ") + journal + PLAT::gr(" ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΑΓΝΟΗΘΗΚΕ, ΦΥΛΑΧΤΗΚΕ ΩΣ ") + kept;
}

std::string HELDBACK(const std::string& file, bool missing, const char* kind) {
    return PLAT::gr("ΑΡΧΕΙΟ ") + file +
           PLAT::gr(missing ? " ΔΕΝ ΥΠΑΡΧΕΙ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ " : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ") +
           PLAT::gr(kind);
}

namespace {

// Every notice about a stopped store takes its words from here, so that ISCOMPLETED searches for
// exactly what COMPLETED wrote.
const char* stopped(bool deletion) { return deletion ? "ΔΙΑΚΟΠΕΙΣΑ ΔΙΑΓΡΑΦΗ" : "ΔΙΑΚΟΠΕΙΣΑ ΚΑΤΑΧΩΡΗΣΗ"; }

}  // namespace

std::string COMPLETED(const std::string& doc, bool deletion, const std::string& file) {
    return doc + ": " + PLAT::gr(stopped(deletion)) + PLAT::gr(" ΟΛΟΚΛΗΡΩΘΗΚΕ") + " (" + file + ")";
}

bool ISCOMPLETED(const std::string& line) {
    for (bool deletion : {false, true}) {
        const std::string mark = ": " + PLAT::gr(stopped(deletion)) + PLAT::gr(" ΟΛΟΚΛΗΡΩΘΗΚΕ") + " (";
        // Both the middle text and a closing ')' must be present. A WAITING line for the same
        // document fails, because it has no " (" after ΟΛΟΚΛΗΡΩΘΗΚΕ.
        if (line.find(mark) != std::string::npos && !line.empty() && line.back() == ')') return true;
    }
    return false;
}

std::string COMPLETEDHEAD(bool deletion) { return " " + PLAT::gr(stopped(deletion)) + PLAT::gr(" ΟΛΟΚΛΗΡΩΘΗΚΕ:"); }

std::string WAITING(const std::string& doc, bool deletion, const std::string& file) {
    return doc + ": " + PLAT::gr(stopped(deletion)) + PLAT::gr(" - ΛΕΙΠΕΙ ΤΟ ΑΡΧΕΙΟ ") + file;
}

std::string COUNTLOST(const std::string& count, bool missing) {
    return PLAT::gr("ΑΡΧΕΙΟ ") + count +
           PLAT::gr(missing ? " ΔΕΝ ΥΠΑΡΧΕΙ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ"
                            : " ΚΑΤΕΣΤΡΑΜΜΕΝΟ - ΤΑ ΑΡΧΕΙΑ ΕΛΕΓΧΟΝΤΑΙ ΜΕΤΑΞΥ ΤΟΥΣ");
}

std::string CUT(const std::string& file, int64_t now, int64_t left) {
    const std::string l = std::to_string(left);
    // A negative NOW stands for a gone file, and then "bytes" follows LEFT instead of NOW.
    if (now < 0) return file + PLAT::gr(": δεν υπάρχει, η τελευταία καταχώρηση άφησε ") + l + " bytes";
    return file + PLAT::gr(": κόπηκε σε ") + std::to_string(now) + PLAT::gr(" bytes, η τελευταία καταχώρηση άφησε ") + l;
}

std::vector<std::string> OLDER(const std::string& file, const char* kind) {
    return {PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + file + PLAT::gr(" ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ ΑΠΟ ΤΗΝ ΤΕΛΕΥΤΑΙΑ ΚΑΤΑΧΩΡΗΣΗ"),
            PLAT::gr("ΔΕΝ ΓΙΝΟΝΤΑΙ ΚΑΤΑΧΩΡΗΣΕΙΣ ") + PLAT::gr(kind) + PLAT::gr(" - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ")};
}

std::vector<std::string> OLDER(const std::string& file, const std::vector<const char*>& kinds) {
    std::string stopped;
    // Kinds {"Α","Β"} give "Α, Β"; an empty list gives an empty kind.
    for (const char* k : kinds) stopped += (stopped.empty() ? "" : ", ") + std::string(k);
    std::vector<std::string> out = OLDER(file, stopped.c_str());
    const std::string tail = PLAT::gr(" - ΕΠΑΝΑΦΕΡΕΤΕ ΟΛΟ ΤΟ ΦΑΚΕΛΟ ΜΑΖΙ");
    constexpr size_t BOX = 74;
    // Sizes count bytes of the converted text. Past 74, the tail is cut from line two and put on a
    // third line without its leading " - " (3 bytes).
    if (out[1].size() > BOX) {
        out[1].resize(out[1].size() - tail.size());
        out.push_back(tail.substr(3));
    }
    return out;
}

std::string OLDERREFUSAL(const std::string& file, const char* notDone) {
    return PLAT::gr("ΤΟ ΑΡΧΕΙΟ ") + file + PLAT::gr(" ΕΙΝΑΙ ΠΑΛΑΙΟΤΕΡΟ - ") + PLAT::gr(notDone);
}

}  // namespace JNOTICES
