// The customers' totals of an older company brought out of its cancelled documents, once, and told.
#include "invoicing/unposted.h"
#include "upgrades/rebuilds.h"

namespace REBUILDS {

void REB_AKYRA() {
    const TIM::UNPOSTINGLINES told = TIM::TOLD(TIM::UNPOSTCANCELLED());
    for (const std::string& l : told.DONE) TELLDONE(l);
    for (const std::string& l : told.PROBLEMS) TELL(l);
}

}  // namespace REBUILDS
