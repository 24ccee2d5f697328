// Stores made by this process in a company folder of the demo, for the end-to-end tests of the
// journals.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/console.h"

namespace JSTORES {

// This process works in the company folder DIR ("DATABASE/ARXEIO1"), its series' files made; the
// headless console it works on.
PLAT::HeadlessConsole& workIn(const std::string& dir);
// A declaration, an invoice (a credit note with KIND 2), a receipt stored (replaced when stored
// already): whether it was.
bool declaration(const std::string& number, const std::string& hm, const std::string& goods);
bool invoice(int n, const char* hm, double fee, uint8_t kind = 0);
bool receipt(int n, const char* hm, const char* name, const char* ps);
// The collection receipt N deleted: whether it was.
bool deleteReceipt(int n);
// The pending record the store's journal `journal` held once flushed: its first record written in
// the run.
std::string pendingOf(const std::string& journal, const std::function<bool()>& store);
// S in capitals (ASCII).
std::string upper(std::string s);
// The company's data: every file but the journals (with their counts and set-aside copies), the
// named locks and the claims.
std::map<std::string, std::string> data(const std::string& dir);
// The first difference of two companies' data, empty when none.
std::string difference(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want);

}  // namespace JSTORES
