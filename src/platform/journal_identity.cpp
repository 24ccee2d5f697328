// The identity of a folder's journals, drawn at random.
#include <sys/random.h>

#include <cerrno>
#include <string>

#include "platform/fatal.h"
#include "platform/journal.h"

namespace PLAT {

std::string drawJournalIdentity() {
    std::string id(16, '\0');
    size_t got = 0;
    while (got < id.size()) {
        const ssize_t n = getrandom(id.data() + got, id.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fatal("draw", "a journal identity");
        got += size_t(n);
    }
    return id;
}

}  // namespace PLAT
