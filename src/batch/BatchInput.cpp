/*
 * Reads the batch file and turns each dataset into inputs. BatchInputReader reads the count and
 * the headings when it is built; after that, each nextDataset call takes the next 21 fields and
 * checks that the dataset ends a line. datasetRangeProblem checks a dataset's numbers against the
 * site inputs' ranges, and convertDataset turns its fields into numbers. Every failure is a
 * RunError whose description names the dataset, the field and the line.
 */
#include "batch/BatchInput.h"

#include "core/Rounding.h"
#include "core/RunError.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"

#include <cmath>
#include <optional>

namespace kestrava {
namespace {

// Text in messages is cut to 40 characters with "..." appended, so a 100-character field shows its
// first 40 followed by "...".
std::string quoted(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// The number of a field that is not empty; nothing when it is not a number.
std::optional<double> numberOf(const SequentialField& field)
{
    // An empty field reads as 0, so an empty numeric field never counts as a type mismatch.
    if (field.kind == SequentialField::Kind::Empty)
        return 0.0;
    return parseNumber(field.text);
}

std::string where(const BatchDatasetFields& dataset, int field)
{
    // Field numbers run from 1 to 21, so they index fields from 0.
    const SequentialField& f = dataset.fields[field - 1];
    return "field " + std::to_string(field) + " (" + std::string(batchFieldName(field)) + ") of dataset " +
           std::to_string(dataset.number) + " on line " + std::to_string(f.line) + " of the batch file";
}

double doubleField(const BatchDatasetFields& dataset, int field)
{
    const SequentialField& f = dataset.fields[field - 1];
    std::optional<double> value = numberOf(f);
    if (!value)
        throw RunError(ErrorNumber::TypeMismatch,
                       standardDescription(13) + ": " + where(dataset, field) + " holds " + quoted(f.text));
    // parseNumber can yield infinity for a number beyond the double range, and that is reported as
    // an overflow rather than passed on.
    if (std::isinf(*value))
        throw RunError(ErrorNumber::Overflow,
                       standardDescription(6) + ": " + where(dataset, field) + " holds " + quoted(f.text));
    return *value;
}

// Fields 17 and 20 are read straight into single-precision inputs, where text reads as 0.
float singleField(const BatchDatasetFields& dataset, int field)
{
    const SequentialField& f = dataset.fields[field - 1];
    std::optional<double> value = numberOf(f);
    // Unlike doubleField, text here becomes 0 instead of an error.
    if (!value)
        return 0;
    // The value can fit a double and still overflow a float: 1e39, for example, is finite as a
    // double but infinite as a float.
    if (std::isinf(*value) || std::isinf(static_cast<float>(*value)))
        throw RunError(ErrorNumber::Overflow,
                       standardDescription(6) + ": " + where(dataset, field) + " holds " + quoted(f.text));
    return static_cast<float>(*value);
}

}  // namespace

std::string batchFieldName(int field) { return batchColumnName(field); }

std::optional<std::string> datasetRangeProblem(const BatchDatasetFields& dataset, bool ethanolUsed)
{
    for (const SiteInput& input : siteInputs()) {
        const int field = input.batchField;
        // Inputs without a batch column (field 0) are skipped, and so are ethanol inputs when the
        // ethanol runner is not used.
        if (field == 0 || (input.ethanol && !ethanolUsed))
            continue;
        const SequentialField& f = dataset.fields[field - 1];
        // A value is skipped when it is text, when it is 0 outside the range, or when it is inside
        // the range. Only the first value that is none of these is reported.
        const std::optional<double> value = numberOf(f);
        // Text is reported at the dataset's turn; a 0 porosity or retardation factor (also an
        // empty field) ends the batch there with the published model's division by zero.
        if (!value || (*value == 0 && !input.range.contains(0)) || input.range.contains(*value))
            continue;
        const std::string where = "field " + std::to_string(field) + " of dataset " + std::to_string(dataset.number) +
                                  " on line " + std::to_string(f.line) + " of the batch file";
        // A rate column serves both orders: named by both inputs (their ranges are the same).
        const std::string names = batchFieldName(field);
        // When the column's name is not the input's own name, the column is shared, and the
        // message names the column and gives the range directly.
        if (names != input.name)
            return standardDescription(5) + ": " + names + ", " + where + ", must be " + input.range.text() +
                   ", not " + f.text;
        return standardDescription(5) + ": " + rangeMessage(input, f.text, where);
    }
    return std::nullopt;
}

BatchInputReader::BatchInputReader(std::string_view buffer) : reader_(buffer)
{
    SequentialField countField = reader_.next();
    std::optional<double> count = numberOf(countField);
    if (!count)
        throw RunError(ErrorNumber::TypeMismatch, standardDescription(13) + ": the dataset count on line 1 of the batch file is " +
                                                      quoted(countField.text));
    // The results workbook's progress counts the datasets and 200 cleared rows in 16 bits.
    if (*count < 0 || *count > kMaxBatchCount)
        throw RunError(*count < 0 ? ErrorNumber::InvalidArgument : ErrorNumber::Overflow,
                       standardDescription(*count < 0 ? 5 : 6) + ": the dataset count on line 1 of the batch file is " +
                           quoted(countField.text) + "; a batch holds 0 to " + std::to_string(kMaxBatchCount) +
                           " datasets");
    // The earlier range check keeps the count within 0 to kMaxBatchCount, so it fits in 16 bits.
    count_ = toInt16(*count);
    // The headings: the rest of line 1, or the whole of line 2 when the count stands alone.
    header_ = reader_.restOfLine();
}

BatchDatasetFields BatchInputReader::nextDataset()
{
    BatchDatasetFields dataset;
    // Datasets are numbered from 1 in the order read, whether or not an earlier one failed.
    dataset.number = ++datasetsRead_;
    for (int i = 0; i < kBatchFieldCount; ++i) {
        try {
            dataset.fields[i] = reader_.next();
        } catch (const RunError&) {
            throw RunError(ErrorNumber::InputPastEndOfFile,
                           standardDescription(62) + ": the batch file ends before field " + std::to_string(i + 1) +
                               " of dataset " + std::to_string(dataset.number) + " (the count on line 1 is " +
                               std::to_string(count_) + ")");
        }
    }

    // The dataset must end at the end of a line; empty fields up to it are allowed.
    const SequentialField& last = dataset.fields.back();
    if (!last.endsLine) {
        SequentialField surplus;
        // The loop skips empty fields that trail field 21 on the same line; it stops at the first
        // field that is not empty or that ends a line.
        do {
            surplus = reader_.next();
        } while (surplus.isEmptyText() && !surplus.endsLine);
        if (!surplus.isEmptyText()) {
            // This counts how many of the dataset's fields share its first line. For example, a
            // first line holding 20 fields gives 20 < 21, so the message says the fields ran on to
            // a later line. A count of 21 means the first line had extra fields.
            int onFirstLine = 0;
            for (const SequentialField& f : dataset.fields)
                onFirstLine += f.line == dataset.firstLine() ? 1 : 0;
            std::string description = standardDescription(13) + ": dataset " + std::to_string(dataset.number) +
                                      " does not end at the end of a line: ";
            if (onFirstLine < kBatchFieldCount)
                description += "line " + std::to_string(dataset.firstLine()) + " of the batch file holds " +
                               std::to_string(onFirstLine) + " fields, so its 21 fields run on to line " +
                               std::to_string(last.line) + ", where " + quoted(surplus.text) + " follows field 21";
            else
                description += "line " + std::to_string(last.line) + " of the batch file holds more than 21 fields: " +
                               quoted(surplus.text) + " follows field 21";
            throw RunError(ErrorNumber::TypeMismatch, description);
        }
    }
    return dataset;
}

BatchDataset convertDataset(const BatchDatasetFields& dataset, bool ethanolUsed)
{
    BatchDataset d;
    d.label = labelOf(dataset.fields[0]);
    d.conductivityOrGradient = doubleField(dataset, 2);
    d.porosity = doubleField(dataset, 3);
    d.gradientOrConductivity = doubleField(dataset, 4);
    d.alfaX = doubleField(dataset, 5);
    d.alfaY = doubleField(dataset, 6);
    d.alfaZ = doubleField(dataset, 7);
    d.zs = doubleField(dataset, 8);
    d.ys = doubleField(dataset, 9);
    d.c0Eth = doubleField(dataset, 10);
    d.ethTh = doubleField(dataset, 11);
    // Without ethanol, field 12 is never read, so text in it raises no error.
    d.ethRate = ethanolUsed ? doubleField(dataset, 12) : 0.0;
    d.rEth = doubleField(dataset, 13);
    d.c0Coc = doubleField(dataset, 14);
    d.cocMcl = doubleField(dataset, 15);
    d.cocRate = doubleField(dataset, 16);
    // Fields 17 and 20 go through singleField, where text reads as 0 instead of an error.
    d.rCoc = singleField(dataset, 17);
    d.colSp = doubleField(dataset, 18);
    d.rowSp = doubleField(dataset, 19);
    d.ks = singleField(dataset, 20);
    d.simTime = doubleField(dataset, 21);
    return d;
}

}  // namespace kestrava
