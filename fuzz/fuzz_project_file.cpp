// Fuzz target: any bytes as a project file, read as the desktop's Open and the command line's
// --project read it. Every input must end in a project or a RunError: no crash, hang, leak or
// other exception. A project that is read is saved and read again: it comes back equal, and
// its numbers survive the trip through a decimal-comma window unchanged.
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/ProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrava;

void saveAndReadAgain(const Project& project)
{
    const std::string saved = projectToJson(project);
    if (projectFromJson(saved, "saved project") != project)
        std::abort();
}

// A number written with a period shows with the window's comma and is saved with a period
// again, letter for letter; a text that is not a number is kept as typed both ways.
void throughCommaWindow(const MainWindowInputs& inputs)
{
    const MainWindowInputs shown = withWindowMark(inputs, ',');
    const MainWindowInputs back = withPeriodMark(shown, ',');
    for (const auto& [box, text] : inputs.text) {
        if (box == "txtrunfile") {
            if (shown[box] != text || back[box] != text)
                std::abort();
        } else if (parseNumber(text, '.') && back[box] != text) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size heap copy, so the address sanitizer sees any read past the end.
    const std::vector<char> copy(data, data + size);
    const std::string_view text(copy.data(), copy.size());
    try {
        const Project project = projectFromJson(text, "fuzz.kestrava.json");
        saveAndReadAgain(project);
        throughCommaWindow(project.inputs);
    } catch (const RunError&) {
    }
    return 0;
}
