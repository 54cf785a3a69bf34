// Uncertainty runs of a project: the project's main-window inputs with the distributions of its
// uncertainty section (run/ProjectFile.h, docs/project-file.md), each realisation run like the
// window's Run (without its workbooks), and every realisation written to a CSV file and a
// workbook as it comes.
//
// The drawn values are texts of the project's units, like its boxes; a distribution of the
// hydraulic conductivity, gradient or porosity (txtK, txtgrad, txtn) sets the velocity of each
// realisation to K·i/n (single precision, as the window's Calculate). Le, lengths and areas are
// the model's: ft and sq ft.
#pragma once

#include "core/RunState.h"
#include "export/Workbook.h"
#include "model/uncertainty/Uncertainty.h"
#include "run/ProjectFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

inline constexpr std::string_view kUncertaintyCsv = "Uncertainty.csv";
inline constexpr std::string_view kUncertaintyWorkbook = "Uncertainty.xlsx";

// Realisations the workbook lists: a worksheet's 1,048,576 rows less the headings. A run with more
// lists the first ones there; the CSV file lists every one, and the workbook's "summary" sheet
// says how many it holds.
inline constexpr int kWorkbookRealisationRows = 1'048'575;

// The work one realisation with the exact solution may do: evaluations of the exact solution
// (each a numerical integral; the length searches take a few dozen, the area a few per grid
// column). A realisation that needs more is stopped with that reason; the others go on, and one
// runaway realisation cannot hold the run for minutes.
inline constexpr long long kExactEvaluationsPerRealisation = 200'000;

struct RealisationLimits {
    long long exactEvaluations = kExactEvaluationsPerRealisation;
};

// Runs every realisation of the project's uncertainty section (none: RunError 5); a RunError of
// the inputs themselves (a bad text outside the distributions) fails each realisation with that
// reason. Nothing is written.
UncertaintyResults RunUncertaintyProject(const Project& project, const UncertaintyHooks& hooks = {},
                                         const RealisationLimits& limits = {});

// One realisation: the window's run (two zones, or COC only when chkDomenico) with the values,
// in the order of the section's distributions. A plume that reaches the end of the domain is
// BeyondDomain; a stopped one gives the first message its run showed as its reason. With the
// exact solution, `stopRequested` is heard at every evaluation (RunCancelled).
RealisationResult EvaluateRealisationOf(const Project& project, const std::vector<double>& values,
                                        const RealisationLimits& limits = {},
                                        const std::function<bool()>& stopRequested = {});

// The realisations' column headings (Uncertainty.csv and the workbook's "sheet1"): realisation,
// each drawn input by readable name with its unit in the project's units ("alpha_x (ft)"),
// status, ethanol_zone_length (ft), plume_length (ft), plume_area (sq ft), reason.
std::vector<std::string> RealisationHeadings(const Project& project);
// The workbook's first sheet, "Summary", before the realisations: the plan, the counts, the
// percentiles of Le, plume length and area (also in acres; "> domain" where a percentile falls
// among the plumes beyond the domain), the probability that the plume reaches the receptor, and a
// chart of the plume length at each percentile.
LeadingSheet UncertaintySummarySheet(const Project& project, const UncertaintyResults& results, int listed);

// Uncertainty.csv and Uncertainty.xlsx of a folder, written as the realisations come (the CSV
// file every one, the workbook up to its row limit) into temporary files, which replace the
// previous pair together on commit(): until then, and when anything fails, both files are as
// they were.
//
// The CSV file: realisation, the inputs' drawn values, status, ethanol zone length, plume length,
// plume area, reason (RealisationHeadings); a value that is not known (the length of a plume beyond the domain, the
// area of one that did not complete) is left empty. The workbook: the same rows in "sheet1",
// a first sheet "Summary" with the counts and percentiles.
class UncertaintyFiles {
public:
    // RunError 75 when a file is read-only or its temporary file cannot be created.
    UncertaintyFiles(const std::filesystem::path& folder, const Project& project);

    void add(const Realisation& realisation);
    // Completes both files (the summary of `results`) and replaces the previous pair; RunError 75
    // naming what failed and saying that both files are as they were. The workbook is compressed
    // on a thread of its own (seconds for a million rows) while this one hears `stopRequested`:
    // a stop then returns false at once, and the unfinished workbook is discarded when its
    // thread is done; both files stay as they were.
    bool commit(const UncertaintyResults& results, const std::function<bool()>& stopRequested = {});

    std::filesystem::path csv() const;
    std::filesystem::path workbook() const;

private:
    struct Files;  // shared with the thread that completes the workbook
    std::shared_ptr<Files> files_;
    const Project& project_;
    int rows_ = 0;  // realisations in the workbook
};

struct UncertaintyRunResult {
    UncertaintyResults results;
    bool cancelled = false;  // stopped on request: nothing was written
};

// The project's realisations written into `folder` (UncertaintyFiles). A run stopped on request,
// during the realisations or while the files are completed, leaves both files as they were; so
// does a failure (RunError, which says so).
UncertaintyRunResult RunUncertaintyInto(const Project& project, const std::filesystem::path& folder,
                                        const UncertaintyHooks& hooks = {}, const RealisationLimits& limits = {});

}  // namespace kestrava
