// The page's table of a site's inputs and options: readable name, the main window's control,
// caption, kind of unit, default text and one line of help. The page builds its form from this
// table (through the binding), so the form, the query string and the names of saved sites agree
// with the command line and project files.
#pragma once

#include <span>
#include <string_view>

namespace kestrava::web {

struct InputEntry {
    std::string_view name;     // "alpha_x"
    std::string_view control;  // "txtalfax"
    std::string_view caption;
    std::string_view group;    // the window's frame
    std::string_view help;
};

struct OptionChoice {
    std::string_view word;      // "first"
    std::string_view override;  // the command line's NAME=VALUE form: "optdecay=1"
    std::string_view caption;
};

struct OptionEntry {
    std::string_view name;  // "ethanol_decay"
    std::string_view caption;
    std::span<const OptionChoice> choices;
    std::string_view defaultWord;
    std::string_view help;
};

std::span<const InputEntry> inputTable();
std::span<const OptionEntry> optionTable();
const InputEntry* findInput(std::string_view nameOrControl);
const OptionEntry* findOption(std::string_view name);

}  // namespace kestrava::web
