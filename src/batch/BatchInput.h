// The batch input file: the dataset count and the column headings on line 1, then 21 fields per
// dataset. A dataset's fields may continue across line ends, but each dataset must end at the
// end of a line: a line with too many or too few fields would otherwise shift every later
// dataset by a field and give them all wrong inputs. Empty fields after the 21st on the same
// line (as spreadsheet programs write them) are ignored.
#pragma once

#include "batch/SequentialFields.h"
#include "core/RunState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <concepts>
#include <string>
#include <string_view>

namespace kestrava {

inline constexpr int kBatchFieldCount = 21;
// The most datasets a batch may hold: the results workbook's progress counts them and 200 more
// rows in a 16-bit integer.
inline constexpr int kMaxBatchCount = 32767 - 200;

// The fields of one dataset as they stand in the file.
struct BatchDatasetFields {
    int number = 0;  // dataset number, from 1
    std::array<SequentialField, kBatchFieldCount> fields;

    int firstLine() const { return fields[0].line; }
};

// One dataset's inputs as the runners use them. Numbers keep the double precision of their
// text, except the COC retardation factor and the source decay rate, which are single.
struct BatchDataset {
    FieldValue label;                 // 1: text, number or empty
    double conductivityOrGradient{};  // 2 (ft/yr or ft/ft); only the product with field 4 is used
    double porosity{};                // 3
    double gradientOrConductivity{};  // 4
    double alfaX{}, alfaY{}, alfaZ{}; // 5-7 dispersivities, ft
    double zs{};                      // 8 source thickness, ft
    double ys{};                      // 9 source width, ft
    double c0Eth{};                   // 10 ethanol source concentration, mg/L
    double ethTh{};                   // 11 ethanol threshold, mg/L
    double ethRate{};                 // 12 ethanol rate, 1/yr or mg/L/yr
    double rEth{};                    // 13 ethanol retardation factor
    double c0Coc{};                   // 14 COC source concentration, mg/L
    double cocMcl{};                  // 15 COC target concentration, mg/L
    double cocRate{};                 // 16 COC rate, 1/yr or mg/L/yr
    float rCoc{};                     // 17 COC retardation factor (text reads as 0)
    double colSp{}, rowSp{};          // 18, 19 grid spacings, ft
    float ks{};                       // 20 source decay rate, 1/yr (text reads as 0)
    double simTime{};                 // 21 simulation time, yr
};

// The name of a dataset field (1..21) for messages: the readable name of its input from the table
// of inputs ("porosity", "ethanol_decay_rate or ethanol_zero_order_rate"), "dataset label" for 1.
std::string batchFieldName(int field);

class BatchInputReader {
public:
    // Reads the count and the headings. RunError 62 when the file ends first, 13 when the count
    // is text, 6 when it is above kMaxBatchCount, 5 when it is negative.
    explicit BatchInputReader(std::string_view buffer);
    // The buffer must outlive the reader: a temporary string is refused.
    template <typename S>
        requires std::same_as<S, std::string>
    explicit BatchInputReader(S&&) = delete;

    std::int16_t count() const { return count_; }
    const std::string& header() const { return header_; }

    // The fields of the next dataset. RunError 62 when the file ends first, 13 when the dataset
    // does not end at the end of a line.
    BatchDatasetFields nextDataset();

private:
    SequentialFieldReader reader_;
    std::int16_t count_ = 0;
    std::string header_;
    int datasetsRead_ = 0;
};

// The numbers of a dataset. Text in a numeric field the runner calculates with is RunError 13
// (naming the dataset, the line, the field and the text); a number beyond the double range, or
// beyond single precision in fields 17 and 20, is RunError 6. The ethanol rate (field 12) is only
// converted when ethanolUsed: the COC-only runner never calculates with it.
BatchDataset convertDataset(const BatchDatasetFields& dataset, bool ethanolUsed);

// The first number of a dataset outside its input's accepted range (core/SiteInputs.h), as the
// description of a RunError 5 naming the input, the field, the dataset, the line and the range;
// nothing when all are inside. Text and a 0 porosity or retardation factor are left to the
// dataset's turn (a type mismatch, the published model's division by zero).
std::optional<std::string> datasetRangeProblem(const BatchDatasetFields& dataset, bool ethanolUsed);

}  // namespace kestrava
