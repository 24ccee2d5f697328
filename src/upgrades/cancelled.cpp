// The customers' totals of an older company brought out of its cancelled documents, once, and told.
#include "invoicing/tim.h"
#include "invoicing/unposted.h"
#include "upgrades/rebuilds.h"

namespace REBUILDS {

void REB_AKYRA() {
    const TIM::UNPOSTINGLINES told = TIM::TOLD(TIM::UNPOSTCANCELLED());
    for (const std::string& l : told.DONE) TELLDONE(l);
    for (const std::string& l : told.PROBLEMS) TELL(l);
    // The last cancellation number, before anything can be cancelled here.
    for (const std::string& l : TIM::CHECKAKAR()) TELL(l);
}

}  // namespace REBUILDS
