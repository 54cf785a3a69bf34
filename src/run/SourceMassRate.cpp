/*
 * Decides the source decay rate a run uses. With a decaying source and a non-blank source mass, a
 * rate derived from the site replaces the rate box; otherwise the box is read. applySourceMass
 * writes the derived rate back into the box, so later readers of the box agree with the run.
 */
#include "run/SourceMassRate.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

namespace kestrava {

bool hasSourceMass(const MainWindowInputs& in)
{
    // Only spaces count as blank, so a box holding a tab counts as a text.
    return in["txtSourceMass"].find_first_not_of(' ') != std::string::npos;
}

std::optional<SourceMassDecay> derivedSourceDecay(const MainWindowInputs& in, char mark)
{
    if (!in.ChkDecaySr || !hasSourceMass(in))
        return std::nullopt;
    auto value = [&](const char* box) { return toDouble(in[box], mark); };
    // With source zones the flux leaving the source sums over them.
    const SourceZones zones = in.sourceZones.empty() ? SourceZones{} : readSourceZones(in.sourceZones, mark);
    return SourceDecayFromMass(value("txtvel"), value("txtn"), zones, value("txtYs"), value("txtZs"),
                               value("txtCOCConc"), value("txtSourceMass"));
}

std::optional<SourceMassDecay> applySourceMass(MainWindowInputs& in, char mark)
{
    auto d = derivedSourceDecay(in, mark);
    if (d)
        in.set("txtDecaySrCOC", formatShortest(d->rate, mark));
    return d;
}

float sourceDecayRateOf(const MainWindowInputs& in, char mark)
{
    if (!in.ChkDecaySr)
        return 0.0f;
    if (const auto d = derivedSourceDecay(in, mark))
        return toSingle(formatShortest(d->rate, mark), mark);
    return toSingle(in["txtDecaySrCOC"], mark);
}

}  // namespace kestrava
