// Project files: a site's inputs saved as a JSON document (docs/project-file.md describes the
// format). A project holds every main-window text box as typed, the options, the batch file
// name, the unit system the texts are written in and, when set, the uncertainty runs' settings.
// Sections this program does not know are kept and written back unchanged, so a file saved by a
// newer build that adds a section loses nothing when an older build saves it again; a unit that
// owns a section reads and writes it through `section`.
//
// Reading parses and checks the whole file before anything is returned: a missing, foreign,
// damaged or newer file is a RunError whose description names the file and what is wrong, and
// the caller's inputs stay as they were.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/SiteInputs.h"
#include "model/uncertainty/Uncertainty.h"
#include "run/Solution.h"
#include "run/Units.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

inline constexpr std::string_view kProjectFormat = "kestrava-project";
// Version 2 keys inputs and options by their readable names (core/SiteInputs.h); version 1 keyed
// them by the window's controls. Both are read; saving writes version 2.
inline constexpr int kProjectFormatVersion = 2;
inline constexpr std::string_view kProjectExtension = ".kestrava.json";

// The "uncertainty" section: distributions for main-window text boxes (their values in the
// project's units, like the boxes), how many realisations to draw and how, and the receptor.
struct UncertaintySettings {
    UncertaintyPlan plan;
    std::optional<double> receptorDistance;  // ft, whatever the project's units
    bool exactSolution = false;              // the realisations with the exact solution, not Domenico's

    bool operator==(const UncertaintySettings&) const = default;
};

// What a report says of the site beside the numbers: its name (also in the window's title), who
// prepared the work, and notes on the site. Free texts; empty when not given.
struct SiteDetails {
    std::string name;
    std::string preparedBy;
    std::string notes;

    bool empty() const { return name.empty() && preparedBy.empty() && notes.empty(); }
    bool operator==(const SiteDetails&) const = default;
};

struct Project {
    // Every text box as typed in `units`, with '.' as the decimal mark (txtrunfile, the batch
    // input file, as named), and the options.
    MainWindowInputs inputs = MainWindowInputs::defaults();
    UnitSystem units = UnitSystem::US;
    // Concentrations and zero-order rates in the texts: mg/L or µg/L.
    ConcentrationUnit concentration = ConcentrationUnit::MgPerL;
    // The COC-only dialog's choice (RunMode 6 area, 7 concentration); nothing when never chosen.
    std::optional<std::int32_t> cocOnlyRunMode;
    // The solution the single runs report (option "solution"; Domenico's when not given).
    Solution solution = Solution::Domenico;
    // The "site" section: name, prepared by, notes.
    SiteDetails site;
    // The uncertainty section, checked whole when read (a value that must stay positive needs a
    // distribution that cannot reach 0); nothing when the file has none.
    std::optional<UncertaintySettings> uncertainty;
    // Sections owned by other units or by newer builds, by name; written back unchanged.
    nlohmann::json otherSections = nlohmann::json::object();

    // A named section of its own (created empty on first use). The names of the sections this
    // unit writes ("format", "version", "units", "concentrationUnit", "inputs", "options",
    // "batchFile", "uncertainty") are refused.
    nlohmann::json& section(std::string_view name);
    const nlohmann::json* findSection(std::string_view name) const;

    UnitChoice unitChoice() const { return {units, concentration}; }
    bool operator==(const Project&) const = default;
};

// Throws std::invalid_argument naming what is wrong with an input's distribution: its own
// parameters (min >= max, sd <= 0, ...), a value that must stay positive (conductivity,
// dispersivities, source size, concentrations, times, ...) that it could bring to 0 or below, a
// rate it could make negative, or a name that is no numeric text box.
void checkUncertainInput(const UncertainInput& input);

// The settings with their distributions and receptor distance moved from the units `from` to
// `to`: lengths, speeds and concentrations convert with their boxes (a log-normal's mu, of the
// natural logarithm, shifts by ln of the factor; its sigma stays); the receptor distance, which
// the section holds in feet whatever the project's units, stays. Same units: unchanged.
UncertaintySettings convertUncertainty(const UncertaintySettings& settings, UnitChoice from, UnitChoice to);
// The order the realisations draw the inputs in: by the window's control names, as version 1
// files listed them, so a seed gives the same realisations whichever names a file uses.
void sortInDrawOrder(std::vector<UncertainInput>& inputs);

// The project as JSON text, and back. `source` names the file in messages.
std::string projectToJson(const Project& project);
Project projectFromJson(std::string_view text, const std::string& source);

// File forms. Saving writes beside the target and renames over it, as every output
// (core/ReplacementFile.h: never a half-written file); a file opened through a symbolic link is
// followed to the file it points at, which is replaced while the link stays. RunError 75 naming
// the file when that fails or the file is read-only. Reading takes a regular file (or a pipe) of
// at most kMaxProjectFileBytes: RunError 53 when the file is missing, 75 when it is a folder, a
// device or larger, 321 when it is not a project file this build can read (also when an object
// holds a key twice).
void saveProject(const Project& project, const std::filesystem::path& file);
Project loadProject(const std::filesystem::path& file);

// RunError 321 naming the input when a text box other than txtrunfile holds no number in the
// file's form ("5 ft", "91,25", a blank): for the faces that run a project as it is, without a
// window to correct it in.
void checkNumberTexts(const Project& project, const std::string& source);

// Window texts with the window's decimal mark into the file's form ('.') and back; texts that
// are not numbers are kept as typed.
MainWindowInputs withPeriodMark(const MainWindowInputs& inputs, char mark);
MainWindowInputs withWindowMark(const MainWindowInputs& inputs, char mark);

// An option of the table as the project holds it: its word ("first"), or nothing when it is not
// set (coc_only_result before the COC-only dialog chose) or not kept in projects (solution, which
// each run chooses).
std::optional<std::string_view> optionWord(const Project& project, std::string_view option);
// Sets an option by its word; std::invalid_argument naming the option and its words.
void setOption(Project& project, std::string_view option, std::string_view word);
// The words of an option for a message: "\"first\" or \"zero\"".
std::string optionChoices(const SiteOption& option);

// One NAME=VALUE override as the command line gives it: an input by its readable name
// (alpha_x=15) or its control (txtalfax=15), an option by its name (ethanol_decay=zero) or the
// window's controls (optdecay=0, opttrans=1, ChkDecaySr=1, chkDomenico=1, optrunsingle=0,
// optrunfile=1, frmCOC=area|concentration). Throws std::invalid_argument naming the problem.
void applyOverride(Project& project, std::string_view name, std::string_view value);

}  // namespace kestrava
