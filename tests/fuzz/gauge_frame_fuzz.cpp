// One frame of every gauge, with every catalogue sim variable, every named
// variable the module reads, every published value and each canvas size
// taken from the input.
#include <cstdint>
#include <string>
#include <vector>

#include "host/published.h"
#include "host/simvars.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const char* const kNamed[] = {
    "hora_del_dia", "fmcVRX640_ap_vnav", "fmcVRX640_vnav_active", "serv_ac_peso_total", "serv_ac_peso_max",
    "serv_dist_next", "serv_dist_total", "serv_RESTANTE_DESTWPT", "serv_ETA_WPTH", "serv_ETA_WPTMIN",
    "serv_ETA_WPTAFTERH", "serv_ETA_WPTAFTERMIN", "serv_ETA_WPTDESTH", "serv_ETA_WPTDESTMIN", "serv_ETE_WPTH",
    "serv_ETE_WPTMIN", "serv_ETE_WPTAFTERH", "serv_ETE_WPTAFTERMIN", "serv_ETE_WPTDESTH", "serv_ETE_WPTDESTMIN"};
const uint32_t kWindows[] = {0, 50, 300, 310, 320};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init_once();
    FuzzedDataProvider in(data, size);
    sim::Host host;
    host.set_recording(in.ConsumeBool());
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        // Small canvases keep runs fast; 1 x 1 and lopsided ones are the odd cases.
        const int w = in.ConsumeIntegralInRange(1, 700);
        const int h = in.ConsumeIntegralInRange(1, 700);
        host.add_placement({g, fuzz::param(in, g), w, h});
    }
    // The selections first: they decide what the frame draws.
    size_t np = 0;
    const host::PublishedInfo* pub = host::published_catalogue(&np);
    std::vector<double> published;
    for (size_t i = 0; i < np; ++i) published.push_back(fuzz::odd_number(in));
    size_t n = 0;
    const host::SimVarInfo* cat = host::simvar_catalogue(&n);
    for (size_t i = 0; i < n; ++i) {
        const host::SimVarInfo& v = cat[i];
        if (v.form == host::Form::Text)
            host.set_text(v.id, in.ConsumeRandomLengthString(24));
        else if (v.form == host::Form::Integer && in.ConsumeBool())
            host.set_int(v.id, in.ConsumeIntegral<int32_t>());
        else
            host.set_real(v.id, fuzz::odd_number(in));
    }
    for (const char* name : kNamed) host.set_named(name, fuzz::odd_number(in));
    for (uint32_t w : kWindows) host.set_window(w, in.ConsumeBool());
    host.load();
    for (size_t i = 0; i < np; ++i) host.set_published(pub[i].name, published[i]);
    host.frame(in.ConsumeBool() ? 1.0 / 18 : fuzz::odd_number(in));
    return 0;
}
