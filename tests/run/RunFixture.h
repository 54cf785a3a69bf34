// A main window just loaded into a fresh application folder, with a recording front end.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/RunState.h"
#include "core/Session.h"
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

    RunOutcome run() { return RunRequest(session, in); }
    std::vector<std::string>& events() { return ui.events; }

    TempFolder folder;
    RunState rs;
    RecordingFrontend ui;
    Session session{rs, ui, folder.path()};
    MainWindowInputs in = MainWindowInputs::defaults();
};

}  // namespace kestrava::testing
