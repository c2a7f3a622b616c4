// The gauges' names and design sizes: data only, so that a host can share
// the table without the module's code.
#include "module/gauges.h"

namespace module {

const GaugeInfo kGaugeInfo[GAUGE_COUNT] = {
    {"EIC", 318, 379, 131},  {"EIC_SEL", 290, 119, 131}, {"AP", 542, 92, 631},
    {"RADIO", 186, 275, 127}, {"MCP", 202, 300, 41},     {"PFD", 274, 324, 236},
    {"MFD", 274, 324, 131},
};

}  // namespace module
