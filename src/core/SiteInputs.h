// The table of a site's inputs and options: one entry per input with its readable name (the name
// every face shows and reads: command line, project files, JSON, reports, uncertainty files,
// the browser page), the main window's control (accepted as an alias), the window's caption,
// the kind of unit, the accepted range, the default and a one-line help. The input checks, unit
// conversion, the project file, the command line, the report, the batch file's columns, the
// uncertainty window and docs/project-file.md are all read from here.
//
// Values are in the model's units (ft, yr, mg/L); a face that shows SI or µg/L converts.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrava {

// What an input measures, which decides its unit on every face.
enum class UnitKind {
    None,            // gradient, porosity, retardation factors
    Length,          // ft | m
    Velocity,        // ft/yr | m/d (seepage velocity)
    Conductivity,    // ft/yr | m/d (hydraulic conductivity)
    Concentration,   // mg/L | µg/L
    FirstOrderRate,  // 1/yr
    ZeroOrderRate,   // mg/L/yr | µg/L/yr
    Time,            // yr
    Mass,            // kg in both systems
    FileName,        // the batch input file: a text, not a number
};

// The unit an input of this kind has in the model (and in US units with mg/L): "ft", "1/yr", ...
// ("" for a pure number or a text).
std::string_view modelUnit(UnitKind kind);
// "length", "velocity", "conductivity", "concentration", "first-order rate", "zero-order rate",
// "time", "none", "file name".
std::string_view unitKindName(UnitKind kind);

// The values an input accepts, in the model's units. Zero is accepted wherever the published
// model itself answers it (a zero dispersivity, size, spacing or time is the model's own division
// by zero); negative rates, concentrations, sizes and dispersivities are not.
struct InputRange {
    double min = -std::numeric_limits<double>::infinity();
    bool minIncluded = true;
    double max = std::numeric_limits<double>::infinity();
    bool maxIncluded = true;

    // False for NaN.
    bool contains(double value) const;
    // "0 or more", "above 0", "greater than 0 and at most 1", "1 or more", "any number".
    std::string text() const;
    bool unbounded() const;
};

// When a single run reads an input's box (converts its text). A box not read is not checked and
// not reported.
enum class ReadWhen {
    Always,
    EthanolFirstOrder,   // ethanol_decay = first
    EthanolZeroOrder,    // ethanol_decay = zero
    CocFirstOrder,       // coc_decay = first
    CocZeroOrder,        // coc_decay = zero
    DecayingSource,      // decaying_source = yes, without a source mass (which gives the rate)
    SourceMass,          // decaying_source = yes, with a source mass given (its box not blank)
    Transient,           // simulation = transient (a steady state runs 100 years, whatever the box says)
    PointConcentration,  // model = coc-only with coc_only_result = point
    BatchOnly,           // the batch input file, read by multiple-dataset runs
    WindowOnly,          // read by the window's Calculate (velocity = K·i/n), not by a run
};

struct SiteInput {
    std::string_view name;         // readable: "alpha_x"
    std::string_view control;      // the main window's box: "txtalfax"
    std::string_view caption;      // the window's caption, as the user reads it beside the box
    UnitKind unit;
    InputRange range;
    std::string_view defaultText;  // the window's text after start-up
    std::string_view help;         // one line
    ReadWhen read;
    bool ethanol;                  // an ethanol input: a COC-only run converts it but does not use it
    int batchField;                // its column in a batch input file (1-based), 0 when none
};

// An input that may be left blank (its default is blank): the source mass, which the rate box
// stands in for when none is given.
inline bool mayBeBlank(const SiteInput& input) { return input.defaultText.empty(); }

// Every input in the main window's order (the order of project files and reports).
std::span<const SiteInput> siteInputs();
// By readable name or by control name; nothing for another name.
const SiteInput* findSiteInput(std::string_view nameOrControl);
const SiteInput* findSiteInputByName(std::string_view name);
const SiteInput* findSiteInputByControl(std::string_view control);
// The readable name of a control ("txtalfax" -> "alpha_x"), or the text itself when it is none.
std::string_view readableName(std::string_view nameOrControl);

// A choice of the main window, with the words every face uses for its values.
struct OptionValue {
    std::string_view word;     // "first"
    std::string_view control;  // the window's form of it: "optdecay=1"
    std::string_view caption;  // "1st Order"
};

struct SiteOption {
    std::string_view name;     // "ethanol_decay"
    std::string_view caption;  // "Ethanol decay order"
    std::span<const OptionValue> values;
    std::string_view defaultWord;
    std::string_view help;
};

std::span<const SiteOption> siteOptions();
const SiteOption* findSiteOption(std::string_view name);
// The value of an option for a word; nothing when the option has no such value.
const OptionValue* findOptionValue(const SiteOption& option, std::string_view word);
// "two-zone | coc-only".
std::string optionWords(const SiteOption& option);

// The options a run reads its inputs with, in the table's words.
struct ReadOptions {
    bool cocOnly = false;
    bool pointConcentration = false;  // coc-only, concentration at the observation point
    bool transient = false;
    bool decayingSource = false;
    bool sourceMass = false;  // the source mass's box is not blank: it gives the source decay rate
    bool ethanolFirstOrder = true;
    bool cocFirstOrder = true;
    bool multipleDatasets = false;
};

// Whether a run with these options converts the input's box; `used`: and computes with it (a
// COC-only run converts the ethanol boxes but never uses them).
bool readByRun(const SiteInput& input, const ReadOptions& options);
bool usedByRun(const SiteInput& input, const ReadOptions& options);

// The message for a value out of its input's range: "alpha_x (Longitudinal Dispersivity) must be
// 0 or more, not -1"; `where`, when given, follows the name ("field 5 of dataset 2 ...").
std::string rangeMessage(const SiteInput& input, std::string_view found, std::string_view where = {});

// The input(s) of a batch file's column (2..21; column 1 is the dataset label).
std::string batchColumnName(int field);

}  // namespace kestrava
