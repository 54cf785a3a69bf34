// A main window just loaded into a fresh application folder, with a recording front end and the
// record of the last run.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "core/Session.h"
#include "run/ResultLabels.h"
#include "run/RunRequest.h"
#include "support/RecordingFrontend.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kestrava::testing {

class RunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadMainWindow(session, in);
        events().clear();
    }

    RunOutcome run() { return RunRequest(session, in, record); }
    std::vector<std::string>& events() { return ui.events; }
    // A label of the last run() as the window shows it in US units, formatted from its record.
    std::string label(const char* window, const char* control) const
    {
        return LabelOf(ResultLabels(record, UnitSystem::US, '.'), window, control);
    }

    TempFolder folder;
    RunState rs;
    RecordingFrontend ui;
    Session session{rs, ui, folder.path()};
    MainWindowInputs in = MainWindowInputs::defaults();
    RunRecord record;
};

}  // namespace kestrava::testing
