#include "batch/BatchRunner.h"

#include "batch/BatchDatasetSteps.h"
#include "batch/BatchFrontend.h"
#include "batch/BatchInput.h"
#include "batch/BatchResultsExport.h"
#include "batch/ResultsFile.h"
#include "batch/DeferredFrontend.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"
#include "export/ConcVsDistanceExport.h"
#include "export/PlumeGridExport.h"
#include "model/plume/OrderedWork.h"
#include "model/plume/Searches.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <tbb/task_arena.h>

namespace kestrava {
namespace {

using DatasetSteps = DatasetOutcome (*)(RunState&, Frontend&, const BatchDataset&, int);

struct BatchKind {
    DatasetSteps steps;
    bool ethanolUsed;
};

constexpr BatchKind kTwoZone{&RunTwoZoneDataset, true};
constexpr BatchKind kCocOnly{&RunCocOnlyDataset, false};

// A dataset of the file with the line it starts on, for messages.
struct NumberedDataset {
    BatchDataset inputs;
    int line = 0;
};

NumberedDataset readDataset(BatchInputReader& reader, BatchKind kind)
{
    const BatchDatasetFields fields = reader.nextDataset();
    return {convertDataset(fields, kind.ethanolUsed), fields.firstLine()};
}

// A dataset's steps; a failure of the model names the dataset and its line, as the reader's do.
DatasetOutcome runDataset(BatchKind kind, RunState& rs, Frontend& ui, const NumberedDataset& dataset, int number)
{
    try {
        return kind.steps(rs, ui, dataset.inputs, number);
    } catch (const RunError& e) {
        throw RunError(e.number(), e.description() + " (dataset " + std::to_string(number) + " on line " +
                                       std::to_string(dataset.line) + " of the batch file)");
    }
}

// Keeps a completed dataset, left in the run state: its record, its note, the batch's progress.
using RecordDataset = std::function<void(const NumberedDataset& dataset, int number, const DatasetOutcome& outcome)>;

// Every dataset one after another. False when a COC-only plume reached the end of the domain.
bool runDatasets(Session& session, BatchInputReader& reader, BatchKind kind, const RecordDataset& record)
{
    RunState& rs = session.state;
    for (int n = 1; n <= rs.BatchCount; ++n) {
        session.ui.stopRequest().throwIfRequested();
        const NumberedDataset dataset = readDataset(reader, kind);
        const DatasetOutcome outcome = runDataset(kind, rs, session.ui, dataset, n);
        if (!outcome.recorded)
            return false;
        record(dataset, n, outcome);
    }
    return true;
}

// One dataset computed on a worker thread, from the run state as the batch started, talking to a
// front end of its own.
struct ComputedDataset {
    RunState state;
    DeferredFrontend ui;
    DatasetOutcome outcome;
    // Failed or stopped the batch: computed again on the calling thread after the datasets
    // before it, so the failure or stop happens with the front end and run state it would meet
    // in a one-at-a-time run.
    bool again = false;
};

// A completed dataset's run state, taken over as a one-at-a-time run would leave it: the worker
// started from the batch's starting state, which differs from the state the datasets before
// leave only in the source-decay bounds a dataset computes just sometimes.
void takeOver(RunState& rs, RunState&& computed, const DatasetOutcome& outcome)
{
    const float ksLimit = rs.KsLimit;
    const double ksMax = rs.KsMax;
    rs = std::move(computed);
    if (!outcome.limitComputed)
        rs.KsLimit = ksLimit;
    if (!outcome.boundComputed)
        rs.KsMax = ksMax;
}

// The datasets computed side by side in blocks and taken over one after another in dataset order
// on the calling thread while the later ones are still computed: the front end hears every call
// of a dataset, records are written, and the first failure or stop ends the batch exactly where a
// one-at-a-time run would. This relies on the datasets being independent: no step reads a value
// the dataset before it left in the run state (the source-decay limit is compared only when
// computed for the dataset).
bool runDatasetsSideBySide(Session& session, BatchInputReader& reader, BatchKind kind, const RecordDataset& record,
                           unsigned threads)
{
    RunState& rs = session.state;

    // Every dataset is read first; a faulty one ends the batch when its turn comes.
    std::vector<NumberedDataset> datasets;
    std::exception_ptr readFailure;
    try {
        for (int n = 1; n <= rs.BatchCount; ++n)
            datasets.push_back(readDataset(reader, kind));
    } catch (const RunError&) {
        readFailure = std::current_exception();
    }

    const RunState start = rs;
    tbb::task_arena arena(static_cast<int>(threads));
    std::size_t first = 0;
    std::size_t blockSize = 16;  // small at first, so an early failure wastes little work
    while (first < datasets.size()) {
        const std::size_t end = std::min(datasets.size(), first + blockSize);
        std::vector<ComputedDataset> block(end - first);
        bool stopSeen = false;
        // A dataset that failed or stopped ends the block: the calling thread computes it again
        // below, after every dataset before it was taken over.
        const int ending = arena.execute([&] {
            return detail::forEachInOrder(
                static_cast<int>(end - first),
                [&](int k) {
                    ComputedDataset& c = block[static_cast<std::size_t>(k)];
                    if (session.ui.stopRequest().requested())
                        return c.again = true;  // the calling thread raises the stop below
                    const std::size_t i = first + static_cast<std::size_t>(k);
                    c.ui.followStopRequest(session.ui);
                    try {
                        c.state = start;
                        c.outcome = kind.steps(c.state, c.ui, datasets[i].inputs, static_cast<int>(i + 1));
                        c.again = !c.outcome.recorded;
                    } catch (...) {
                        c.again = true;
                    }
                    return c.again;
                },
                [&](int k) {
                    ComputedDataset& c = block[static_cast<std::size_t>(k)];
                    if (c.again || (stopSeen = stopSeen || session.ui.stopRequest().requested()))
                        return;
                    c.ui.replay(session.ui);
                    takeOver(rs, std::move(c.state), c.outcome);
                    record(datasets[first + static_cast<std::size_t>(k)], static_cast<int>(first) + k + 1, c.outcome);
                });
        });
        const bool endedEarly = ending < static_cast<int>(end - first);
        if (stopSeen || endedEarly)
            session.ui.stopRequest().throwIfRequested();  // before the next dataset, as one at a time
        if (endedEarly) {
            const std::size_t i = first + static_cast<std::size_t>(ending);
            const DatasetOutcome outcome = runDataset(kind, rs, session.ui, datasets[i], static_cast<int>(i + 1));
            if (!outcome.recorded)
                return false;
            record(datasets[i], static_cast<int>(i + 1), outcome);
            first = i + 1;
        } else {
            first = end;
        }
        blockSize = std::min<std::size_t>(blockSize * 2, 1024);
    }
    if (readFailure)
        std::rethrow_exception(readFailure);
    return true;
}

// A batch input that is one of the folder's outputs (the same file: device and inode, so also
// through a link or another name) would be replaced by the batch's results: refused before any
// output is opened.
void refuseInputThatIsAnOutput(const Session& session, const std::string& runFile)
{
    struct stat input {};
    if (::stat(runFile.c_str(), &input) != 0)
        return;  // reading it reports what is wrong
    for (std::string_view output : {kResultsFile, kResultsWorkbook, kPlumeWorkbook, kProfileWorkbook}) {
        struct stat st {};
        if (::stat(session.file(output).c_str(), &st) == 0 && st.st_dev == input.st_dev && st.st_ino == input.st_ino)
            throw RunError(ErrorNumber::PathFileAccess,
                           standardDescription(75) + ": the batch input " + runFile + " is the results file " +
                               session.file(output).string() +
                               ", which the batch replaces; copy it to another name and run that");
    }
}

// Every dataset's numbers against their accepted ranges, before any output is opened: an
// impossible value (a negative rate, concentration, size or dispersivity) refuses the whole
// batch. What cannot be read here (a short file, text in a number field) is left to the run,
// which reports it at its dataset as it always has.
void refuseOutOfRangeDatasets(const std::string& contents, BatchKind kind)
{
    std::optional<std::string> problem;
    try {
        BatchInputReader reader(contents);
        for (int n = 1; n <= reader.count() && !problem; ++n)
            problem = datasetRangeProblem(reader.nextDataset(), kind.ethanolUsed);
    } catch (const RunError&) {
        return;
    }
    if (problem)
        throw RunError(ErrorNumber::InvalidArgument, *problem);
}

unsigned threadsFor(BatchExecution execution, const RunState& rs)
{
    if (rs.BatchCount < 2)
        return 1;
    if (execution.threads)
        return execution.threads;
    return static_cast<unsigned>(std::max(1, tbb::this_task_arena::max_concurrency()));
}

void runBatch(Session& session, const BatchRequest& request, BatchKind kind, const BatchExecution& execution)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;

    rs.DomainLen = toDouble(request.domainLength, decimalMark());
    checkLengthScanDomain(rs.DomainLen);  // every dataset's length search walks it: refused before any output
    rs.PlumeArea = 0;
    if (request.runFile.empty()) {
        ui.showMessage({"Input File Name", std::string(kApplicationTitle), Buttons::Ok, Icon::None});
        ui.focusBatchFile();
        return;
    }
    refuseInputThatIsAnOutput(session, request.runFile);
    // The input is read and its count and headings checked before output.txt is opened: a batch
    // whose file cannot be read (missing, a folder, a device, damaged) changes no file.
    // Labels written by a spreadsheet program may be Windows-1252: UTF-8 from here on.
    const std::string contents = textToUtf8(readTextFile(request.runFile, "the batch file"));
    if (contents.find_first_not_of(" \t\r\n") == std::string::npos)
        throw RunError(ErrorNumber::InputPastEndOfFile,
                       standardDescription(62) + ": the batch file " + request.runFile + " is empty");
    BatchInputReader reader(contents);
    refuseOutOfRangeDatasets(contents, kind);

    // Written afresh: after this, output.txt holds exactly the records of this batch, also when a
    // dataset fails (the records before it). A stopped batch leaves it as it was. A batch that
    // completes replaces output.txt and OutMult.xlsx together: a failure while either is written
    // leaves both as they were.
    ReplacementSet outputs;
    ResultsFileWriter results(session.file(kResultsFile), &outputs);

    // The datasets talk to the batch's own front end; the batch shows its progress itself.
    BatchDatasetFrontend datasetUi(ui);
    Session datasets{rs, datasetUi, session.appFolder};
    std::vector<RateNote> notes;
    const RecordDataset record = [&](const NumberedDataset& dataset, int number, const DatasetOutcome& outcome) {
        if (execution.datasetResults)
            execution.datasetResults(number, outcome.plume.results);
        results.append(rs.BatchLabel, rs.PlumeArea, rs.BatchStatus);
        if (auto note = rateNoteOf(rs, dataset.inputs, number))
            notes.push_back(std::move(*note));
        ui.setProgressValue(number);
    };

    bool completed = false;
    try {
        rs.BatchCount = reader.count();
        rs.BatchHeader = reader.header();

        ui.setProgressMaximum(rs.BatchCount);
        ui.setProgressValue(0);
        ui.showProgress();
        const unsigned threads = threadsFor(execution, rs);
        completed = threads > 1 ? runDatasetsSideBySide(datasets, reader, kind, record, threads)
                                : runDatasets(datasets, reader, kind, record);
    } catch (const RunError&) {
        results.close();
        outputs.commit();
        throw;
    }
    results.close();
    if (completed) {
        ui.hideSimulationNumber();
        try {
            ExportBatchResults(session, results.temporary(), &outputs);
        } catch (const RunError& e) {
            throw outputs.keptAsTheyWere(e);
        }
    }  // else the dataset number stays shown; no workbook
    outputs.commit();
    if (completed) {
        ui.refreshViewer(OutputView::BatchResults);
        ui.showView(OutputView::BatchResults);
    }
    if (!notes.empty())
        ui.showMessage(rateNotesMessage(notes, rs.BatchCount));
}

}  // namespace

void RunBatchTwoZone(Session& session, const BatchRequest& request, BatchExecution execution)
{
    runBatch(session, request, kTwoZone, execution);
}

void RunBatchCocOnly(Session& session, const BatchRequest& request, BatchExecution execution)
{
    runBatch(session, request, kCocOnly, execution);
}

void RunBatchTwoZone(Session& session, const BatchRequest& request) { RunBatchTwoZone(session, request, {}); }

void RunBatchCocOnly(Session& session, const BatchRequest& request) { RunBatchCocOnly(session, request, {}); }

}  // namespace kestrava
