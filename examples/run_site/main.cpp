// The default site through Kestrava's library: its ethanol zone, plume length and area, then the
// same site with a source decaying faster than its bound, which stops with a reason and a
// suggested rate. Prints one line per value; exit status 1 when a run did not go as expected.
#include <kestrava/kestrava.h>

#include <cstdio>
#include <string>

int main()
{
    kestrava::Site site;  // the desktop window's defaults, in ft, yr and mg/L
    kestrava::Options options;
    int progressReports = 0;
    const kestrava::RunControl control{.progress = [&](const kestrava::Progress&) { ++progressReports; },
                                       .cancel = [] { return false; }};

    const kestrava::SiteReport report = kestrava::run_site(site, options, control);
    if (!report.completed()) {
        std::fprintf(stderr, "stopped: %s\n", report.stop.text.c_str());
        return 1;
    }
    const kestrava::Results& r = report.results;
    std::printf("ethanol_zone_length = %.0f ft\n", r.ethanol_zone_length.value_or(-1));
    std::printf("plume_length = %.0f ft\n", r.plume_length.value_or(-1));
    std::printf("plume_area = %.0f sq ft\n", r.plume_area.value_or(-1));

    site.source_decay_rate = 10;
    options.model = kestrava::PlumeModel::CocOnly;
    options.decaying_source = true;
    const kestrava::SiteReport refused = kestrava::run_site(site, options);
    std::printf("stop = %s, suggested rate = %s\n", std::string(kestrava::to_string(refused.stop.kind)).c_str(),
                refused.stop.suggested_rate.c_str());
    return refused.stop.kind == kestrava::StopKind::SourceDecayTooHigh ? 0 : 1;
}
