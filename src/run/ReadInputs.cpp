#include "run/ReadInputs.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/InputCheck.h"
#include "run/SourceMassRate.h"

namespace kestrava {
namespace {

// Zones define the source: its width is the outer zone's, its concentration the inner zone's.
// One zone is that rectangle alone, on the path of the boxes.
void readZones(RunState& rs, const MainWindowInputs& in, char mark)
{
    rs.Zones.clear();
    if (in.sourceZones.empty())
        return;
    if (const auto problem = sourceZonesUseProblem(in))
        throw RunError(ErrorNumber::InvalidArgument, standardDescription(5) + ": " + *problem);
    SourceZones zones = readSourceZones(in.sourceZones, mark);
    rs.Ys = zones.back().width;
    rs.C0Coc = zones.front().concentration;
    if (zones.size() > 1)
        rs.Zones = std::move(zones);
}

}  // namespace

void ReadInputs(RunState& rs, const MainWindowInputs& in)
{
    const char mark = decimalMark();
    auto single = [&](const char* box) { return toSingle(in[box], mark); };

    // One field at a time, in this order: a bad text stops here with the earlier fields updated.
    rs.Vel = single("txtvel");
    rs.REth = single("txtEthRF");
    rs.RCoc = single("txtCOCRF");
    rs.AlfaX = single("txtalfax");
    rs.AlfaY = single("txtalfay");
    rs.AlfaZ = single("txtalfaz");
    rs.Zs = single("txtZs");
    rs.Ys = single("txtYs");
    rs.C0Coc = single("txtCOCConc");
    rs.C0Eth = single("txtEthConc");
    rs.EthTh = single("txtEthTh");
    rs.CocMCL = single("txtCOCMCL");
    rs.DomainLen = toDouble(in["txtLd"], mark);
    rs.ColSp = single("txtcolsp");
    rs.RowSp = single("txtrowsp");
    readZones(rs, in, mark);

    // The rate of the other order is held as 0; the rate text is converted before that.
    if (in.ethFirstOrder) {
        rs.LamdaEth = single("txtEthlamda");
        rs.GammaEth = 0;
        rs.EthOrder = 1;
    } else {
        rs.GammaEth = single("txtEthGamma");
        rs.LamdaEth = 0;
        rs.EthOrder = 0;
    }
    if (in.cocFirstOrder) {
        rs.LamdaCoc = single("txtCOCLamda");
        rs.GammaCoc = 0;
        rs.CocOrder = 1.0f;
    } else {
        rs.GammaCoc = single("txtCOCGamma");
        rs.LamdaCoc = 0;
        rs.CocOrder = 0.0f;
    }
}

MainWindowInputs WithSourceFromZones(const MainWindowInputs& inputs)
{
    MainWindowInputs shown = inputs;
    if (!inputs.sourceZones.empty()) {
        shown.set("txtYs", inputs.sourceZones.back().width);
        shown.set("txtCOCConc", inputs.sourceZones.front().concentration);
    }
    return shown;
}

void ApplyRunChoices(RunState& rs, const MainWindowInputs& in)
{
    if (!in.choices)
        return;
    rs.RunMode = in.choices->RunMode;
    rs.EthOrder = in.choices->EthOrder;
    rs.CocOrder = in.choices->CocOrder;
}

RunState ReadSingleRunState(const MainWindowInputs& in)
{
    const char mark = decimalMark();
    refuseOutOfRange(in, false, mark);
    RunState rs;
    rs.DomainLen = toDouble(in["txtLd"], mark);
    ReadInputs(rs, in);
    rs.Ks = sourceDecayRateOf(in, mark);
    rs.SimTime = in.opttrans ? toSingle(in["txttime"], mark) : 100.0f;
    return rs;
}

}  // namespace kestrava
