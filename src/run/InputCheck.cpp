/*
 * Checks a window snapshot's inputs before a run. readOptionsOf turns the window's choices into
 * the table's options, and checkInputs and checkRanges walk the table of inputs in its order. They
 * test only the boxes those options make a run read, then the source zones. checkInputs reports
 * texts that are not numbers as well as ranges; checkRanges reports only bounded ranges, and
 * refuseOutOfRange throws its first problem.
 */
#include "run/InputCheck.h"

#include "core/RunError.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"

namespace kestrava {

std::string fieldName(std::string_view box)
{
    const SiteInput* input = findSiteInput(box);
    // A box the table does not know keeps its own name as the field's name.
    return input ? std::string(input->caption) : std::string(box);
}

ReadOptions readOptionsOf(const MainWindowInputs& in, bool pointConcentration)
{
    ReadOptions o;
    o.cocOnly = in.chkDomenico;
    o.pointConcentration = pointConcentration;
    o.transient = in.opttrans;
    o.decayingSource = in.ChkDecaySr;
    // A source mass counts as given once its box holds any character other than a space.
    o.sourceMass = in["txtSourceMass"].find_first_not_of(' ') != std::string::npos;
    o.ethanolFirstOrder = in.ethFirstOrder;
    o.cocFirstOrder = in.cocFirstOrder;
    o.multipleDatasets = !in.optrunsingle;
    return o;
}

std::optional<std::string> sourceZonesUseProblem(const MainWindowInputs& in, char mark)
{
    if (in.sourceZones.empty() || !in.optrunsingle)
        return std::nullopt;
    // The zones' own rules are checked before the model's, so a malformed zone is reported first.
    if (auto problem = sourceZonesProblem(in.sourceZones, mark))
        return problem;
    return sourceZonesModelProblem(in.sourceZones.size(), in.chkDomenico, in.cocFirstOrder);
}

namespace {

std::optional<InputProblem> zonesProblem(const MainWindowInputs& in, char mark)
{
    if (auto problem = sourceZonesUseProblem(in, mark))
        return InputProblem{std::string(kSourceZonesName), *problem};
    return std::nullopt;
}

}  // namespace

std::optional<InputProblem> checkInputs(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark)
{
    const ReadOptions options = readOptionsOf(inputs, cocOnlyConcentration);
    for (const SiteInput& input : siteInputs()) {
        // File names are skipped, as they are not numbers.
        if (!readByRun(input, options) || input.unit == UnitKind::FileName)
            continue;
        const std::string box(input.control);
        const std::string& text = inputs[box];
        const auto value = parseNumber(text, mark);
        if (!value) {
            if (options.multipleDatasets)  // a batch names the box without asking to type
                return InputProblem{box, fieldName(box) + ": \"" + text + "\" is not a number."};
            // Empty text or only spaces reads as blank; any other text is quoted back.
            const std::string found = text.find_first_not_of(' ') == std::string::npos ? "is blank"
                                                                                      : "\"" + text + "\" is not a number";
            return InputProblem{box, fieldName(box) + ": " + found + ". Please type a number."};
        }
        if (!input.range.contains(*value))
            return InputProblem{box, fieldName(box) + " must be " + input.range.text() + " (found " + text + ")."};
    }
    // Zones come after every box, so a box's problem is reported before a zones' problem.
    return zonesProblem(inputs, mark);
}

std::optional<InputProblem> checkRanges(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark)
{
    const ReadOptions options = readOptionsOf(inputs, cocOnlyConcentration);
    for (const SiteInput& input : siteInputs()) {
        // Unbounded inputs are skipped, since any number lies in their range.
        if (!readByRun(input, options) || input.unit == UnitKind::FileName || input.range.unbounded())
            continue;
        const std::string& text = inputs[input.control];
        const auto value = parseNumber(text, mark);
        if (value && !input.range.contains(*value))
            return InputProblem{std::string(input.control), rangeMessage(input, text)};
    }
    return zonesProblem(inputs, mark);
}

void refuseOutOfRange(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark)
{
    // The message is the standard description of error 5 followed by the problem's text.
    if (const auto problem = checkRanges(inputs, cocOnlyConcentration, mark))
        throw RunError(ErrorNumber::InvalidArgument, standardDescription(5) + ": " + problem->message);
}

}  // namespace kestrava
