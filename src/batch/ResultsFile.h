// The results file output.txt: one record per dataset, in dataset order, each on its own line
// ended by CR LF: the label (text in double quotes, a number bare, nothing when empty), the
// plume area in square feet (single precision, period as decimal mark, at most 7 significant
// digits) and the status in double quotes.
#pragma once

#include "batch/SequentialFields.h"
#include "core/ReplacementFile.h"
#include "core/RunState.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

struct ResultRecord {
    FieldValue label;
    double area = 0;  // sq ft
    std::string status;

    bool operator==(const ResultRecord&) const = default;
};

// One record as a line of output.txt, CR LF included.
std::string formatResultRecord(const FieldValue& label, float area, std::string_view status);

// output.txt written afresh for one batch, like the workbooks: the records go into a temporary
// file beside it, which close() renames over output.txt (an earlier batch's records are then
// gone). A writer that goes away without close() (a stopped run) leaves output.txt as it was.
// RunError 75 when the file cannot be created, written or replaced (read-only). In a set, close()
// completes the file and the set replaces it with the others.
class ResultsFileWriter {
public:
    explicit ResultsFileWriter(std::filesystem::path path, ReplacementSet* set = nullptr);
    ResultsFileWriter(const ResultsFileWriter&) = delete;
    ResultsFileWriter& operator=(const ResultsFileWriter&) = delete;

    void append(const FieldValue& label, float area, std::string_view status);
    // Flushes, closes and replaces output.txt; RunError 75 when the records did not reach it.
    void close();
    // The temporary file holding the records (complete once closed, until the set replaces it).
    const std::filesystem::path& temporary() const { return file_.temporary(); }

private:
    void check();

    ReplacementFile file_;
    std::ofstream out_;
};

// Records of output.txt's contents, one after another, from a buffer held by the caller.
class ResultRecordReader {
public:
    explicit ResultRecordReader(std::string_view contents) : reader_(contents) {}
    // The buffer must outlive the reader: a temporary string is refused.
    template <typename S>
        requires std::same_as<S, std::string>
    explicit ResultRecordReader(S&&) = delete;
    // The next record. RunError 62 when the file holds no more, 13 when its area is not a number.
    ResultRecord next();

private:
    SequentialFieldReader reader_;
    int read_ = 0;
};

// The first `count` records.
std::vector<ResultRecord> readResultRecords(std::string_view contents, int count);

// The whole of a text file (a batch file, output.txt) as core/InputFile.h reads it: RunError 53
// when it does not exist, 75 when it cannot be read or is no file, 321 when it is unmarked UTF-16.
// `what` names the file's role in messages.
std::string readTextFile(const std::filesystem::path& path, std::string_view what = "the file");

}  // namespace kestrava
