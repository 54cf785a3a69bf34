// Run-time failures, numbered as the user sees them in the Run request's error report.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrava {

enum class ErrorNumber : int {
    InvalidArgument = 5,      // square root of a negative number, logarithm of a non-positive one
    Overflow = 6,             // exponential beyond the double range, 16-bit overflow, 0/0
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,        // a blank or non-numeric input
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    InputPastEndOfFile = 62,
    PathFileAccess = 75,      // a file that cannot be created, written or renamed
    InvalidFileFormat = 321,  // a project file that is foreign, damaged or from a newer version
};

// The standard description of a numbered failure ("Division by zero", ...).
std::string standardDescription(int number);

class RunError : public std::runtime_error {
public:
    // A failure with its standard description.
    explicit RunError(ErrorNumber number);
    // A failure whose description names the thing and the value (bad batch line, unwritable file).
    RunError(ErrorNumber number, std::string description);
    RunError(int number, std::string description);

    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    int number_;
    std::string description_;
};

// The Run request's report of a failure: the description followed by the advice for its number.
std::string failureMessage(const RunError& error);

}  // namespace kestrava
