// The commodity codes of box 79 (item 1) and sheet box 29 (item 2) as clerks type them, with what
// every segment-file run must send for each item, or the error lines it must give instead.
#pragma once
#include <string>
#include <vector>

namespace GOODSCODES {

struct Case {
    const char* box79;
    const char* box29;
    const char* code1;  // the ten characters sent for item 1; empty: the box fits no layout
    const char* code2;  // the same for item 2
    const char* taric1 = "";  // the additional code of item 1 (characters 13 to 16)
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        // Ten digits typed without the separator.
        {"8708301000", "8708309100", "8708301000", "8708309100"},
        // With the separator, as the picker writes it, with its further groups.
        {"15092000 00", "87083010 00 1234 5678 0001", "1509200000", "8708301000", ""},
        // With points between the groups.
        {"87083010.00.1234", "87083091.00", "8708301000", "8708309100", "1234"},
        // The ten digits together and the further groups after a blank.
        {"8708301000 1234", "8708309100", "8708301000", "8708309100", "1234"},
        // Too short, and letters in the code.
        {"870830", "8708309100", "", "8708309100"},
        {"8708309100", "87O8301000", "8708309100", ""},
    };
    return c;
}

// The error lines (UTF-8, each ended by CR LF) a run gives for a case: one pair for each item whose
// box fits no layout, followed by REQUIRED when the run's table asks for the code.
inline std::string errors(const Case& c, const std::string& required = "") {
    std::string s;
    const auto one = [&](int item, const char* typed) {
        s += "Λάθος κωδικός εμπορεύματος (Θέση 33) στο " + std::to_string(item) + "ο είδος: " + typed + "\r\n";
        s += "          γράφεται 8 ψηφία, κενό, 2 ψηφία, κενό, 4, κενό, 4, κενό, 4\r\n";
        if (!required.empty()) s += required + "\r\n";
    };
    if (!*c.code1) one(1, c.box79);
    if (!*c.code2) one(2, c.box29);
    return s;
}

}  // namespace GOODSCODES
