// The faces and the library run one chain: a site typed into the window's boxes and run by the Run
// request, and the same site given to the library's run_site as numbers, give the same results
// to the last bit, for seeded random sites of every model. The two paths read their inputs
// differently (texts in single precision; doubles rounded to single precision), so each value is
// drawn in single precision and typed as the shortest text that reads back as it.
#include "RunFixture.h"

#include "core/NumberFormat.h"
#include "kestrava/kestrava.h"

#include <cmath>
#include <random>
#include <string>

namespace kestrava::testing {
namespace {

class LibraryAgreement : public RunFixture {
protected:
    // A value drawn log-uniformly in [low, high], typed into `box` and set in the site's `field`.
    void draw(const char* box, double Site::*field, double low, double high)
    {
        std::uniform_real_distribution<double> u(std::log(low), std::log(high));
        const float value = static_cast<float>(std::exp(u(random_)));
        in.set(box, formatShortest(value));
        site.*field = value;
    }

    void drawSite()
    {
        site = Site{};
        in = MainWindowInputs::defaults();
        draw("txtvel", &Site::velocity, 20, 300);
        draw("txtalfax", &Site::alpha_x, 5, 40);
        draw("txtalfay", &Site::alpha_y, 0.5, 5);
        draw("txtalfaz", &Site::alpha_z, 1e-4, 0.1);
        draw("txtYs", &Site::source_width, 20, 200);
        draw("txtZs", &Site::source_thickness, 3, 20);
        draw("txtCOCConc", &Site::coc_source_concentration, 1, 200);
        draw("txtCOCLamda", &Site::coc_decay_rate, 0.5, 5);
        draw("txtCOCRF", &Site::coc_retardation, 1, 3);
        draw("txtEthConc", &Site::ethanol_source_concentration, 500, 8000);
        draw("txtEthTh", &Site::ethanol_threshold_concentration, 1, 10);
        draw("txtEthlamda", &Site::ethanol_decay_rate, 1, 10);
        draw("txtEthRF", &Site::ethanol_retardation, 1, 2);
        draw("txtx", &Site::x, 10, 300);
        draw("txty", &Site::y, 1, 30);
    }

    std::mt19937_64 random_{20261216};
    Site site;
};

TEST_F(LibraryAgreement, TheRunRequestAndRunSiteGiveTheSameResults)
{
    struct Model {
        const char* name;
        Options options;
        std::int32_t runMode;
        bool cocOnly;
    };
    Options cocOnlyArea, cocOnlyPoint;
    cocOnlyArea.model = cocOnlyPoint.model = PlumeModel::CocOnly;
    cocOnlyPoint.coc_only_result = CocOnlyResult::Point;
    const Model models[] = {{"two-zone", Options{}, kRunTwoZone, false},
                            {"COC-only area", cocOnlyArea, kRunCocOnlyArea, true},
                            {"COC-only point", cocOnlyPoint, kRunCocOnlyConcentration, true}};
    int completed = 0;
    for (int n = 0; n < 12; ++n) {
        drawSite();
        for (const Model& m : models) {
            SCOPED_TRACE(std::string(m.name) + ", site " + std::to_string(n));
            in.chkDomenico = m.cocOnly;
            rs.RunMode = m.runMode;
            RunRecord record;
            RunRequest(session, in, record);
            const SiteReport library = run_site(site, m.options);
            EXPECT_EQ(record.stop.kind, library.stop.kind) << library.stop.text;
            const Results& a = record.results;
            const Results& b = library.results;
            EXPECT_EQ(a.ethanol_zone_length, b.ethanol_zone_length);
            EXPECT_EQ(a.concentration_at_le, b.concentration_at_le);
            EXPECT_EQ(a.virtual_source_concentration, b.virtual_source_concentration);
            EXPECT_EQ(a.plume_length, b.plume_length);
            EXPECT_EQ(a.plume_area, b.plume_area);
            EXPECT_EQ(a.plot_width, b.plot_width);
            EXPECT_EQ(a.concentration_at_point, b.concentration_at_point);
            completed += library.completed() ? 1 : 0;
            ui.discardMessages();
        }
    }
    EXPECT_GT(completed, 24);  // the sites are ordinary ones: most runs complete
}

}  // namespace
}  // namespace kestrava::testing
