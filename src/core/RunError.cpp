/*
 * Gives each failure number its standard description and turns a failure into the Run request's
 * message. Both ErrorNumber constructors delegate to the int one. It keeps the number and
 * description and hands the description to std::runtime_error, so what() returns the same text.
 */
#include "core/RunError.h"

namespace kestrava {

std::string standardDescription(int number)
{
    switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 53: return "File not found";
    case 55: return "File already open";
    case 62: return "Input past end of file";
    case 75: return "Path/File access error";
    case 321: return "Invalid file format";
    // Any number not listed, such as 7, gets this generic description.
    default: return "Application-defined or object-defined error";
    }
}

RunError::RunError(ErrorNumber number) : RunError(static_cast<int>(number), standardDescription(static_cast<int>(number))) {}

RunError::RunError(ErrorNumber number, std::string description)
    : RunError(static_cast<int>(number), std::move(description))
{
}

// The base is built before the members, so it copies description before description_ moves it, and
// both hold the full text.
RunError::RunError(int number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description))
{
}

std::string failureMessage(const RunError& error)
{
    const std::string& d = error.description();
    // Numbers 5 to 55 give the description and advice without the number. 62, 75 and every other
    // number lead with "Error Number: N; ". For example, InvalidFileFormat gives "Error Number:
    // 321; Invalid file format. Please close the program and open again."
    switch (error.number()) {
    case 5:
    case 6: return d + ". Please check your inputs.";
    case 11: return d + ". Please check your inputs. Possible error in the input file.";
    case 13: return d + ". Please check for blank inputs.";
    case 53: return d + ". Please check and correct the input filename and try again.";
    case 55: return d + ". Please close the program and open again.";
    // File errors name the file and the reason; restarting the program would not help.
    case 62: return "Error Number: 62; " + d + ". Please check the input file.";
    case 75: return "Error Number: 75; " + d + ". Please check the file or folder named, then run again.";
    default:
        return "Error Number: " + std::to_string(error.number()) + "; " + d + ". Please close the program and open again.";
    }
}

}  // namespace kestrava
