// The commodity codes of box 79 (item 1) and sheet box 29 (item 2) as clerks type them, with what
// every segment-file run must send for each item, or the error lines it must give instead.
#pragma once
#include <string>
#include <vector>

namespace GOODSCODES {

struct Case {
    const char* box79;
    const char* box29;
    const char* code1;   // the ten characters sent for item 1; empty: the box fits no layout
    const char* code2;   // the same for item 2
    const char* taric1;  // the additional code of item 1 (characters 13 to 16)
    const char* laid1;   // the whole code of item 1 in its layout (a table naming box 79 itself)
    const char* laid2;   // the same for item 2 (a table naming sheet box 29)
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        // Ten digits typed without the separator.
        {"8708301000", "8708309100", "8708301000", "8708309100", "", "87083010 00", "87083091 00"},
        // With the separator, as the picker writes it, with its further groups.
        {"15092000 00", "87083010 00 1234 5678 0001", "1509200000", "8708301000", "", "15092000 00",
         "87083010 00 1234 5678 0001"},
        // With points between the groups.
        {"87083010.00.1234", "87083091.00", "8708301000", "8708309100", "1234", "87083010 00 1234", "87083091 00"},
        // The ten digits together and the further groups after a blank.
        {"8708301000 1234", "8708309100", "8708301000", "8708309100", "1234", "87083010 00 1234", "87083091 00"},
        // Letters of the further groups typed small are sent in capitals.
        {"87083010 00 a123 0000 fpa1", "87083091.00.0000.b2c4", "8708301000", "8708309100", "A123",
         "87083010 00 A123 0000 FPA1", "87083091 00 0000 B2C4"},
        // Too short, and letters in the code.
        {"870830", "8708309100", "", "8708309100", "", "", "87083091 00"},
        {"8708309100", "87O8301000", "8708309100", "", "", "87083091 00", ""},
    };
    return c;
}

// The rows of a demo field table ("row|code|name|status|length|type|literal") with the rows of the
// commodity code and its additional code (992, 991) naming box 79 and sheet box 29 themselves, as
// an installation's own table may.
inline std::vector<std::string> naming79and29(std::vector<std::string> lines) {
    for (std::string& l : lines) {
        const size_t a = l.find('|');
        const size_t b = a == std::string::npos ? a : l.find('|', a + 1);
        if (b == std::string::npos) continue;
        const std::string code = l.substr(a + 1, b - a - 1);
        if (code != "992" && code != "991") continue;
        // row|code|name|status|length|...: the code, and room for the whole code in the length.
        size_t p = b;
        for (int k = 0; k < 2 && p != std::string::npos; ++k) p = l.find('|', p + 1);
        const size_t q = p == std::string::npos ? p : l.find('|', p + 1);
        if (q == std::string::npos) continue;
        l = l.substr(0, a + 1) + (code == "992" ? "79" : "29") + l.substr(b, p + 1 - b) + "..26" + l.substr(q);
    }
    return lines;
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
