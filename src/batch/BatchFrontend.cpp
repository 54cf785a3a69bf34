/*
 * Holds the front end that filters a batch dataset's events, and builds the end-of-batch list of
 * datasets whose source decay rate was changed or could not be admitted. rateNoteOf reads the
 * status and rate the dataset's run left in the run state. rateNotesMessage turns the collected
 * notes into one information message.
 */
#include "batch/BatchFrontend.h"

#include "batch/BatchRunner.h"
#include "core/NumberFormat.h"
#include "model/plume/SourceDecay.h"

#include <optional>

namespace kestrava {

void BatchDatasetFrontend::handle(const FrontendEvent& e)
{
    // Every event a single run shows for itself returns true and is dropped. A ShowMessage is
    // dropped only when it is a source-decay notice; any other message, and every other event
    // type, passes to the target.
    const bool singleRunsOwn = std::visit(
        Overloaded{
            [](const event::SuggestSourceDecayRate&) { return true; },
            [](const event::ShowMessage& m) { return IsSourceDecayNotice(m.message); },
            [](const event::ShowProgress&) { return true; },
            [](const event::HideProgress&) { return true; },
            [](const event::ProgressCaption&) { return true; },
            [](const event::ProgressMaximum&) { return true; },
            [](const event::ProgressValue&) { return true; },
            [](const auto&) { return false; },
        },
        e);
    if (!singleRunsOwn)
        target_.handle(e);
}

namespace {

// A dataset's label as the results file holds it, without the quotes of a text.
std::string labelText(const FieldValue& label)
{
    switch (label.kind) {
    // A numeric label is written with '.' as decimal separator; for example 12.5 reads "12.5".
    case FieldValue::Kind::Number: return formatGeneral(label.number, '.');
    case FieldValue::Kind::Text: return label.text;
    case FieldValue::Kind::Empty: break;
    }
    return "no label";
}

}  // namespace

std::optional<RateNote> rateNoteOf(const RunState& rs, const BatchDataset& inputs, int number)
{
    // A record whose status is "OK" needs no note.
    if (rs.BatchStatus == "OK")
        return std::nullopt;
    const std::string fileRate = formatScientific(inputs.ks);
    // When the run's rate differs from the file's, the note gives both rates. When they are equal,
    // the note repeats the status, such as the no-bound texts, with the file's rate.
    std::string note = rs.Ks != inputs.ks
                           ? "run with " + formatScientific(rs.Ks) + " 1/yr instead of " + fileRate + " 1/yr"
                           : rs.BatchStatus + " (" + fileRate + " 1/yr)";
    return RateNote{number, labelText(rs.BatchLabel), std::move(note)};
}

Message rateNotesMessage(const std::vector<RateNote>& notes, int datasets, std::size_t shown)
{
    std::string prompt = "The source decay rate of " + std::to_string(notes.size()) + " of " +
                         std::to_string(datasets) + (datasets == 1 ? " dataset" : " datasets") +
                         " was too high:";
    // Only the first `shown` notes are listed. With 25 notes and shown = 20, five go into the "...
    // and 5 more" line, while the count in the first line still says 25.
    for (std::size_t i = 0; i < notes.size() && i < shown; ++i)
        prompt += "\ndataset " + std::to_string(notes[i].number) + " (" + notes[i].label + "): " + notes[i].note;
    if (notes.size() > shown)
        prompt += "\n... and " + std::to_string(notes.size() - shown) + " more";
    prompt += "\nEvery dataset's status is in " + std::string(kResultsFile) + ".";
    return {prompt, std::string(kSourceDecayTooHighTitle), Buttons::Ok, Icon::Information};
}

}  // namespace kestrava
