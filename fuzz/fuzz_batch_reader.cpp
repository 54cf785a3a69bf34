// Fuzz target: any bytes as a batch input file, as output.txt and as number texts. Every input
// must end normally or in a RunError: no crash, hang, leak or read outside the buffer.
#include "batch/BatchInput.h"
#include "batch/ResultsFile.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace kestrava;

void readBatchFile(std::string_view buffer)
{
    try {
        BatchInputReader reader(buffer);
        for (int n = 1; n <= reader.count(); ++n) {
            const BatchDatasetFields fields = reader.nextDataset();
            (void)convertDataset(fields, false);
            (void)convertDataset(fields, true);
        }
    } catch (const RunError&) {
    }
}

// Texts the record format carries unchanged: no double quote, which would end the field, and no
// line break.
bool carriesUnchanged(const std::string& text)
{
    return text.find_first_of("\"\r\n") == std::string::npos;
}

// A written record reads back as what was written: its status and text label unchanged, its
// area as the written single-precision value, and written again it gives the same line.
void roundTrip(const ResultRecord& record, float area)
{
    const std::string line = formatResultRecord(record.label, area, record.status);
    const ResultRecord back = ResultRecordReader(line).next();
    const bool plain = carriesUnchanged(record.status) &&
                       (record.label.kind != FieldValue::Kind::Text || carriesUnchanged(record.label.text));
    if (!plain)
        return;
    if (back.status != record.status || back.label.kind != record.label.kind)
        std::abort();
    if (record.label.kind == FieldValue::Kind::Text && back.label != record.label)
        std::abort();
    // The area is written with seven significant digits: it reads back within half a unit of
    // the seventh digit, and writing it again changes nothing.
    if (std::fabs(back.area - area) > 5e-7 * std::fabs(area))
        std::abort();
    if (formatResultRecord(back.label, static_cast<float>(back.area), back.status) != line)
        std::abort();
}

void readResults(std::string_view buffer)
{
    try {
        ResultRecordReader reader(buffer);
        for (int i = 0; i < 1000; ++i) {
            const ResultRecord record = reader.next();
            const float area = std::isfinite(record.area) && std::fabs(record.area) < 3e38 ? static_cast<float>(record.area) : 0.0f;
            roundTrip(record, area);
        }
    } catch (const RunError&) {
    }
}

void convertNumber(std::string_view text)
{
    for (char mark : {'.', ','}) {
        std::optional<double> value = parseNumber(text, mark);
        try {
            (void)toSingle(text, mark);
            if (!value)
                std::abort();  // toSingle accepted what parseNumber refused
        } catch (const RunError& e) {
            if (e.number() != 13 && e.number() != 6)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size heap copy, so the address sanitizer sees any read past the end.
    const std::vector<char> copy(data, data + size);
    const std::string_view buffer(copy.data(), copy.size());
    readBatchFile(buffer);
    readResults(buffer);
    if (size <= 64)
        convertNumber(buffer);
    return 0;
}
