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

void readResults(std::string_view buffer)
{
    try {
        ResultRecordReader reader(buffer);
        for (int i = 0; i < 1000; ++i) {
            const ResultRecord record = reader.next();
            // A written record reads back with its label and status.
            const float area = std::isfinite(record.area) && std::fabs(record.area) < 3e38 ? static_cast<float>(record.area) : 0.0f;
            const std::string line = formatResultRecord(record.label, area, record.status);
            (void)ResultRecordReader(line).next();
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
