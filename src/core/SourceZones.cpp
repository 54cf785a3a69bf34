/*
 * Splits the source_zones text into zone texts and joins them back, checks those texts against the
 * zone rules, and reads them into single-precision zones. parseSourceZones only splits on commas
 * and colons. sourceZonesProblem judges the numbers, the count and the order, and readSourceZones
 * repeats that check before converting, so parsed texts may go straight to it.
 * sourceZonesModelProblem depends on the run's options rather than on the texts.
 */
#include "core/SourceZones.h"

#include "core/RunError.h"
#include "core/TextToNumber.h"

#include <cmath>
#include <stdexcept>

namespace kestrava {
namespace {

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string prefix() { return std::string(kSourceZonesName) + ": "; }

std::string zoneName(std::size_t index) { return "zone " + std::to_string(index + 1); }

}  // namespace

SourceZoneTexts parseSourceZones(std::string_view text)
{
    SourceZoneTexts zones;
    // Checked on the whole text so that a blank entry gives no zones rather than one part without
    // a colon.
    if (trim(text).empty())
        return zones;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // With no comma left the length is npos, which substr takes as the rest of the text.
        const std::string_view part = trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        const std::size_t colon = part.find(':');
        // Each part needs exactly one colon. A trailing comma, as in "100:9,", leaves an empty
        // last part that throws naming zone 2. The texts on either side of the colon are not
        // judged here.
        if (colon == std::string_view::npos || part.find(':', colon + 1) != std::string_view::npos)
            throw std::invalid_argument(prefix() + "\"" + std::string(part) + "\" (" + zoneName(zones.size()) +
                                        ") is not WIDTH:CONCENTRATION; write the zones inner to outer as "
                                        "W1:C1,W2:C2,... (e.g. source_zones=100:9,150:2.8,250:0.07)");
        zones.push_back({std::string(trim(part.substr(0, colon))), std::string(trim(part.substr(colon + 1)))});
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return zones;
}

std::string sourceZonesText(const SourceZoneTexts& zones)
{
    std::string text;
    for (const SourceZoneText& z : zones) {
        if (!text.empty())
            text += ',';
        text += z.width + ':' + z.concentration;
    }
    return text;
}

std::optional<std::string> sourceZonesProblem(const SourceZoneTexts& zones, char mark)
{
    // The count is checked first, so too many zones is reported whatever their values.
    if (zones.size() > static_cast<std::size_t>(kMaxSourceZones))
        return prefix() + "at most " + std::to_string(kMaxSourceZones) + " zones, not " +
               std::to_string(zones.size());
    double innerWidth = 0;
    double innerConcentration = 0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const SourceZoneText& z = zones[i];
        const std::string zone = zoneName(i);
        const auto width = parseNumber(z.width, mark);
        if (!width)
            return prefix() + zone + "'s width \"" + z.width + "\" is not a number";
        const auto concentration = parseNumber(z.concentration, mark);
        if (!concentration)
            return prefix() + zone + "'s concentration \"" + z.concentration + "\" is not a number";
        // Written as !(x > 0) so that NaN fails as well.
        if (!(*width > 0) || !std::isfinite(*width))
            return prefix() + zone + "'s width must be above 0, not " + z.width;
        if (!(*concentration > 0) || !std::isfinite(*concentration))
            return prefix() + zone + "'s concentration must be above 0, not " + z.concentration;
        // Each zone is compared only with the one just inside it: "100:9,100:2" fails at zone 2.
        // The inner values start at 0 but are read only from the second zone on.
        if (i > 0 && !(*width > innerWidth))
            return prefix() + zone + "'s width (" + z.width + ") must be greater than " + zoneName(i - 1) + "'s (" +
                   zones[i - 1].width + "): list the zones inner to outer by full width";
        // Equal concentrations pass and only a rise fails, e.g. "100:9,150:12" fails at zone 2.
        if (i > 0 && *concentration > innerConcentration)
            return prefix() + zone + "'s concentration (" + z.concentration + ") must not be above " +
                   zoneName(i - 1) + "'s (" + zones[i - 1].concentration +
                   "): the highest concentration must lie on the centre line, where the searches look";
        innerWidth = *width;
        innerConcentration = *concentration;
    }
    return std::nullopt;
}

std::optional<std::string> sourceZonesModelProblem(std::size_t count, bool cocOnly, bool cocFirstOrder)
{
    if (count < 2)
        return std::nullopt;
    const std::string zones = prefix() + std::to_string(count) + " zones ";
    // The model is checked before the decay order, so a two-zone run with zero-order decay reports
    // the model.
    if (!cocOnly)
        return zones + "need the COC-only model (model=coc-only); the two-zone model takes one source";
    if (!cocFirstOrder)
        return zones + "need first-order COC decay (coc_decay=first): a zero-order rate does not superpose";
    return std::nullopt;
}

SourceZones readSourceZones(const SourceZoneTexts& zones, char mark)
{
    if (const auto problem = sourceZonesProblem(zones, mark))
        throw RunError(ErrorNumber::InvalidArgument, standardDescription(5) + ": " + *problem);
    SourceZones read;
    for (const SourceZoneText& z : zones)
        read.push_back({toSingle(z.width, mark), toSingle(z.concentration, mark)});
    // Rounded to single precision, two close widths may meet: the rules hold for what is computed.
    for (std::size_t i = 0; i < read.size(); ++i) {
        // Re-checked after rounding: a width such as 1e-50 passes the text check but rounds to 0
        // as a float.
        if (!(read[i].width > 0) || !(read[i].concentration > 0))
            throw RunError(ErrorNumber::InvalidArgument, standardDescription(5) + ": " + prefix() + zoneName(i) +
                                                             "'s width and concentration must be above 0 in single "
                                                             "precision, not " +
                                                             zones[i].width + " and " + zones[i].concentration);
        // Widths 100 and 100.000001 pass the text check but round to the same float and throw
        // here.
        if (i > 0 && !(read[i].width > read[i - 1].width))
            throw RunError(ErrorNumber::InvalidArgument,
                           standardDescription(5) + ": " + prefix() + zoneName(i) + "'s width (" + zones[i].width +
                               ") is the same as " + zoneName(i - 1) + "'s in single precision");
    }
    return read;
}

}  // namespace kestrava
