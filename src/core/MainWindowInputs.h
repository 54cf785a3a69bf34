// A plain snapshot of the main window's input boxes and option states, as the Run request and
// the profile request read them. The windows and the command line fill it; the computations
// never read a widget.
#pragma once

#include "core/RunState.h"
#include "core/SourceZones.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

// The choices the windows hold beside their boxes: the COC-only dialog's AREA/CONCENTRATION
// (RunMode) and the last decay orders chosen, by the main window's options or by the decay-conditions
// dialog of a multiple-dataset run (EthOrder, CocOrder). The run request applies them to the run
// state on the thread that runs it, so that no window writes the run state.
struct RunChoices {
    std::int32_t RunMode = kRunTwoZone;
    std::int16_t EthOrder = 1;
    float CocOrder = 1.0f;

    bool operator==(const RunChoices&) const = default;
};

struct MainWindowInputs {
    // Every text box by its control name ("txtvel", "txtLd", ...), with the window's default texts.
    std::map<std::string, std::string, std::less<>> text;

    bool optrunsingle = true;   // "Single Dataset [Input from screen]"; false: "Multiple Datasets"
    bool optsteady = true;      // "Steady State"
    bool opttrans = false;      // "Transient State"
    bool ChkDecaySr = false;    // "Decaying Source"
    bool chkDomenico = false;   // "COC Only [No Ethanol]"
    bool ethFirstOrder = true;  // optdecay(1) selected; optdecay(0) otherwise
    bool cocFirstOrder = true;  // OptDecayCOC(1) selected; OptDecayCOC(0) otherwise

    // The COC source's zones as typed (core/SourceZones.h), in the boxes' units; none: the source
    // is the boxes source_width and coc_source_concentration.
    SourceZoneTexts sourceZones;

    // Set by the window and the command line for a run; empty: the run state keeps its own.
    std::optional<RunChoices> choices;

    // The window as it stands after start-up.
    static MainWindowInputs defaults();

    // The control names of the text boxes, in the window's order, and their default texts (from
    // the table of inputs, core/SiteInputs.h).
    static const std::vector<std::pair<std::string, std::string>>& textBoxes();
    // A box by its control name ("txtalfax") or its readable name ("alpha_x").
    static bool isTextBox(std::string_view name);

    const std::string& operator[](std::string_view name) const;
    void set(std::string_view name, std::string value);

    bool operator==(const MainWindowInputs&) const = default;
};

}  // namespace kestrava
