// The model against the reference table tests/model/data/reference_plume.txt, which
// tools/reference_plume.py writes from an independent Python transcription of the formulas
// (double precision, single-precision groups rounded through struct as the model rounds them).
// The default site: steady state, first order for both substances, source not decaying.
// Tolerances: lengths and cell counts exact; concentrations within 4 ULP (EXPECT_DOUBLE_EQ), as
// the two transcriptions may order a product differently.
#include "ModelInputs.h"
#include "model/solutions/ErrorFunction.h"
#include "model/plume/PlumeArea.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/SecondZone.h"
#include "model/plume/TwoZoneChain.h"
#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kestrava {
namespace {

using testing::PointArgs;
using testing::RecordingFrontend;

// name -> value of every line "name value -- what it is"; '#' starts a comment line.
std::map<std::string, double> readReferenceTable()
{
    std::map<std::string, double> table;
    std::ifstream in(std::string(KESTRAVA_SOURCE_DIR) + "/tests/model/data/reference_plume.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        if (fields >> name >> value)
            table[name] = value;
    }
    return table;
}

class ReferenceTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() { table = new std::map<std::string, double>(readReferenceTable()); }
    static void TearDownTestSuite() { delete table; }

    static double ref(const std::string& name)
    {
        auto it = table->find(name);
        if (it == table->end()) {
            ADD_FAILURE() << "the reference table has no " << name;
            return -1;
        }
        return it->second;
    }

    static double coc(double x, float rate, double C0)
    {
        const PointArgs a;
        return ConcFirstOrder(a.transport(), Source{a.Ys, a.Zs, 0}, FirstOrderDecay{rate}, Point{x, 0, 0}, C0);
    }

    static std::map<std::string, double>* table;
    RunState rs = testing::defaultRunState();
    RecordingFrontend ui;
};

std::map<std::string, double>* ReferenceTable::table = nullptr;

TEST_F(ReferenceTable, ErrorFunction)
{
    EXPECT_DOUBLE_EQ(Erfc(0), ref("erfc_0"));
    EXPECT_DOUBLE_EQ(Erfc(0.5), ref("erfc_0.5"));
    EXPECT_DOUBLE_EQ(Erfc(1), ref("erfc_1"));
}

TEST_F(ReferenceTable, PointSolution)
{
    EXPECT_DOUBLE_EQ(coc(100, 2.26f, 100), ref("coc_100ft"));
    EXPECT_DOUBLE_EQ(coc(500, 2.26f, 100), ref("coc_500ft"));
}

// Le, then Cl and Cv at Le, then the second zone's length; and the COC alone.
TEST_F(ReferenceTable, TwoZoneChainAndLengths)
{
    ui.showProgress();
    FindLengthFirstOrder(rs, ui, rs.REth, rs.SimTime, rs.LamdaEth, rs.C0Eth, rs.EthTh, 0);
    EXPECT_EQ(rs.PlumeLen, ref("Le"));
    const double Le = rs.PlumeLen;
    const double Cl = coc(Le, 0, rs.C0Coc);
    EXPECT_DOUBLE_EQ(Cl, ref("Cl"));
    const PointArgs a;
    const double Cv = Zone2ConcFirstOrder(a.transport(), Source{a.Ys, a.Zs, 0}, FirstOrderDecay{rs.LamdaCoc},
                                          Point{Le, 0, 0}, Cl);
    EXPECT_DOUBLE_EQ(Cv, ref("Cv"));
    FindLengthFirstOrder(rs, ui, rs.RCoc, rs.SimTime, rs.LamdaCoc, ref("Cv"), rs.CocMCL, 0);
    EXPECT_EQ(rs.PlumeLen, ref("L_two_zone"));
    FindLengthFirstOrder(rs, ui, rs.RCoc, rs.SimTime, rs.LamdaCoc, rs.C0Coc, rs.CocMCL, 0);
    EXPECT_EQ(rs.PlumeLen, ref("L_coc_only"));
}

// The same chain as the model's two steps run it for the single runs and the batch.
TEST_F(ReferenceTable, TwoZoneChainOfTheModel)
{
    ui.showProgress();
    FindEthanolZone(rs, ui, EthanolDecay(rs));
    EXPECT_EQ(rs.Le, ref("Le"));
    FindSecondZone(rs, ui);
    EXPECT_DOUBLE_EQ(rs.Cl, ref("Cl"));
    EXPECT_DOUBLE_EQ(rs.Cv, ref("Cv"));
    EXPECT_EQ(rs.PlumeLen, ref("L_two_zone"));
}

TEST_F(ReferenceTable, PlumeAreas)
{
    ui.showProgress();
    rs.Le = ref("Le");
    rs.PlumeLen = ref("L_two_zone");
    ComputeTwoZoneArea(rs, ui, ref("Cv"), 100, 0.005f, 100, ref("L_two_zone"));
    EXPECT_EQ(rs.PlumeArea, ref("area_two_zone"));
    EXPECT_EQ(rs.PlumeArea, 2 * ref("cells_two_zone") * 10 * 5);

    rs.PlumeLen = ref("L_coc_only");
    ComputeCocOnlyArea(rs, ui, 100, 0.005f, 100, ref("L_coc_only"));
    EXPECT_EQ(rs.PlumeArea, ref("area_coc_only"));
    EXPECT_EQ(rs.PlumeArea, 2 * ref("cells_coc_only") * 10 * 5);
}

}  // namespace
}  // namespace kestrava
