/*
 * Writes and reads the records of output.txt. `formatResultRecord` builds one CR LF line, and
 * `ResultsFileWriter` streams such lines into the writable path of a ReplacementFile, committing
 * it on `close`. `ResultRecordReader` parses records back with SequentialFieldReader, and
 * `readResultRecords` collects a fixed number of them.
 */
#include "batch/ResultsFile.h"

#include "core/InputFile.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kestrava {

// Example: text label Well A with status OK gives "Well A",<area>,"OK" then CR LF. An empty label
// leaves the line starting with the comma.
std::string formatResultRecord(const FieldValue& label, float area, std::string_view status)
{
    std::string line;
    switch (label.kind) {
    case FieldValue::Kind::Empty: break;
    case FieldValue::Kind::Number: line = formatGeneral(label.number, '.'); break;
    case FieldValue::Kind::Text: line = "\"" + label.text + "\""; break;
    }
    line += ',';
    line += formatGeneral(area, '.');
    line += ",\"";
    line += status;
    line += "\"\r\n";
    return line;
}

ResultsFileWriter::ResultsFileWriter(std::filesystem::path path, ReplacementSet* set) : file_(std::move(path), set)
{
    // The file is opened at the ReplacementFile's writable path, not the target, and truncated so
    // it holds only this batch's records.
    out_.open(file_.writablePath(), std::ios::binary | std::ios::trunc);
    if (!out_)
        throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot create the results file " +
                                                        file_.target().string() + " (" + std::strerror(errno) + ")");
}

void ResultsFileWriter::check()
{
    // A stream that failed stays failed, so every later `append` or `close` also throws 75.
    if (!out_)
        throw RunError(ErrorNumber::PathFileAccess,
                       standardDescription(75) + ": cannot write the results file " + file_.target().string());
}

void ResultsFileWriter::append(const FieldValue& label, float area, std::string_view status)
{
    // Buffered: output.txt is replaced only by close(), which a failing batch calls too (the file
    // then holds every completed dataset), and which reports a write that failed in the buffer.
    out_ << formatResultRecord(label, area, status);
    check();
}

void ResultsFileWriter::close()
{
    // Once the file is committed, a second `close` returns without touching the stream again.
    if (file_.committed())
        return;
    out_.close();
    check();
    file_.commit();
}

ResultRecord ResultRecordReader::next()
{
    ++read_;
    ResultRecord record;
    record.label = labelOf(reader_.next());
    SequentialField area = reader_.next();
    // An empty area field reads as 0. Text that is not a number, or parses as infinite or NaN,
    // gives error 13 naming the record's position through `read_`.
    std::optional<double> value = area.kind == SequentialField::Kind::Empty ? 0.0 : parseNumber(area.text);
    if (!value || !std::isfinite(*value))
        throw RunError(ErrorNumber::TypeMismatch, standardDescription(13) + ": the area of record " +
                                                      std::to_string(read_) + " in the results file is \"" + area.text +
                                                      "\"");
    record.area = *value;
    // The status is taken as the field's text whatever its kind, quoted or bare.
    record.status = reader_.next().text;
    return record;
}

std::vector<ResultRecord> readResultRecords(std::string_view contents, int count)
{
    ResultRecordReader reader(contents);
    std::vector<ResultRecord> records;
    // Stops with the reader's error at the first record that cannot be read; no partial vector is
    // returned.
    for (int i = 1; i <= count; ++i)
        records.push_back(reader.next());
    return records;
}

std::string readTextFile(const std::filesystem::path& path, std::string_view what)
{
    return readInputFile(path, kMaxBatchFileBytes, what);
}

}  // namespace kestrava
