// Source zones: a COC source made of up to five symmetric zones about the centre line, listed
// inner to outer by full width, each with its concentration. Zone i holds its concentration
// inside its width and outside the inner zones'. The model superposes them as the field's
// spreadsheet tools do: zone i contributes C_i − C_(i+1) over width W_i, the outermost C_n over
// W_n, so the whole is the outer width at the inner concentration and the steps between.
//
// When zones are given they define the source: the source width is the outermost width and the
// source concentration the innermost concentration (the boxes source_width and
// coc_source_concentration are then not read). One zone is the rectangular source itself.
//
// Rules: at most kMaxSourceZones zones; widths above 0 and strictly increasing outwards;
// concentrations above 0 and not increasing outwards. The last rule keeps the plume's highest
// concentration on the centre line at every distance, which the length search (along the centre
// line), the width search and the grid's extent rely on: with every C_i − C_(i+1) >= 0 the
// superposed transverse factor falls with |y| as each of its terms does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

inline constexpr int kMaxSourceZones = 5;
inline constexpr std::string_view kSourceZonesName = "source_zones";

// A zone as typed: its full width and its concentration, texts in the face's units.
struct SourceZoneText {
    std::string width;
    std::string concentration;
    bool operator==(const SourceZoneText&) const = default;
};
using SourceZoneTexts = std::vector<SourceZoneText>;

// A zone as the model reads it: ft and mg/L, single precision like the source's boxes.
struct SourceZone {
    float width = 0;
    float concentration = 0;
    bool operator==(const SourceZone&) const = default;
};
using SourceZones = std::vector<SourceZone>;

// "W1:C1,W2:C2,..." (period as the decimal mark; blanks around the parts ignored; an empty text
// is no zones). Throws std::invalid_argument naming source_zones and the part that is wrong.
SourceZoneTexts parseSourceZones(std::string_view text);
// The same form back: "100:9,150:2.8".
std::string sourceZonesText(const SourceZoneTexts& zones);

// The first thing wrong with the zones' texts (a text that is no number, too many zones, a width
// or concentration out of the rules above), naming source_zones, the zone and the value; nothing
// when they are sound.
std::optional<std::string> sourceZonesProblem(const SourceZoneTexts& zones, char mark = '.');

// What the model needs of a source of `count` zones: more than one zone superposes only in the
// COC-only model with first-order decay. Nothing for one zone or none.
std::optional<std::string> sourceZonesModelProblem(std::size_t count, bool cocOnly, bool cocFirstOrder);

// The zones in single precision; RunError 5 (invalid argument) with sourceZonesProblem's message
// when they are not sound, 13 / 6 as a box's text when a number cannot be read.
SourceZones readSourceZones(const SourceZoneTexts& zones, char mark = '.');

}  // namespace kestrava
