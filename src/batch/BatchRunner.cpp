#include "batch/BatchRunner.h"

#include "batch/BatchDatasetSteps.h"
#include "batch/BatchInput.h"
#include "batch/BatchResultsExport.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

namespace kestrava {
namespace {

using DatasetSteps = DatasetOutcome (*)(RunState&, Frontend&, const BatchDataset&, int);

struct BatchKind {
    DatasetSteps steps;
    bool ethanolUsed;
};

constexpr BatchKind kTwoZone{&RunTwoZoneDataset, true};
constexpr BatchKind kCocOnly{&RunCocOnlyDataset, false};

// Every dataset one after another. False when a COC-only plume reached the end of the domain.
bool runDatasets(Session& session, BatchInputReader& reader, BatchKind kind, ResultsFileWriter& results)
{
    RunState& rs = session.state;
    for (int n = 1; n <= rs.BatchCount; ++n) {
        const BatchDataset dataset = convertDataset(reader.nextDataset(), kind.ethanolUsed);
        if (!kind.steps(rs, session.ui, dataset, n).recorded)
            return false;
        results.append(rs.BatchLabel, rs.PlumeArea, rs.BatchStatus);
    }
    return true;
}

void runBatch(Session& session, const BatchRequest& request, BatchKind kind, BatchExecution /*execution*/)
{
    RunState& rs = session.state;
    Frontend& ui = session.ui;

    rs.DomainLen = toDouble(request.domainLength, decimalMark());
    rs.PlumeArea = 0;
    // Written afresh: after this, output.txt holds exactly the records of this batch.
    ResultsFileWriter results(session.file(kResultsFile));

    if (request.runFile.empty()) {
        ui.showMessage({"Input File Name", std::string(kApplicationTitle), Buttons::Ok, Icon::None});
        ui.focusControl("txtrunfile");
        return;
    }

    const std::string contents = readTextFile(request.runFile);
    BatchInputReader reader(contents);
    rs.BatchCount = reader.count();
    rs.BatchHeader = reader.header();

    if (!runDatasets(session, reader, kind, results))
        return;  // lblsim and lblsimno stay visible; no workbook
    results.close();
    ui.hideSimulationNumber();
    ExportBatchResults(session);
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
