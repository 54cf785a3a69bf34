// The main window's enabling rules, one row per rule: the event, then which controls are
// enabled, which window or message appeared and what the run state holds.
#include "UiTestSupport.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/BatchDecayDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <vector>

using kestrava::testing::TestDesktop;

namespace {

using Step = std::function<void(TestDesktop&)>;

// One row of the rules table: rule() runs before (if set), then event, then compares every enabled
// pair, then runs check (if set); an empty Step converts to false and is skipped.
struct Rule {
    const char* name;
    Step before;                                    // brings the window into the state the rule starts from
    Step event;                                     // the click
    std::vector<std::pair<const char*, bool>> enabled;  // controls, frames and menu items afterwards
    Step check;                                     // messages, windows, focus and run state
};

// Finds the button by object name through TestDesktop::control and clicks it, so a table row can
// name a radio button, check box or push button alike.
void click(TestDesktop& d, const char* name) { d.control<QAbstractButton>(name)->click(); }

// Looks for a QAction first because menu items such as mnumultdset are actions, not widgets, and
// only then for a widget.
bool enabled(TestDesktop& d, const char* name)
{
    if (auto* action = d.main().findChild<QAction*>(name))
        return action->isEnabled();
    auto* widget = d.main().findChild<QWidget*>(name);
    // An unknown name aborts the whole test binary through qFatal rather than failing one row, so
    // a misspelt control in the table stops every later row too.
    if (!widget)
        qFatal("no control named %s", name);
    return widget->isEnabled();
}

// The five frames that switching between Single and Multiple Datasets enables or disables
// together.
const char* const kFiveFrames[] = {"fraEth", "fraCOC", "fradisp", "fraadv", "frageneral"};

// Appends each of the five frames with the same expected state to the given rows; for
// "optrunsingle selected" the six listed rows grow to eleven, with every frame expected enabled.
std::vector<std::pair<const char*, bool>> withFrames(std::vector<std::pair<const char*, bool>> rows, bool on)
{
    for (const char* frame : kFiveFrames)
        rows.emplace_back(frame, on);
    return rows;
}

// Takes one recorded message and checks its title, Information icon and opening sentence; rows
// that click optrunfile in their set-up call it so that no message is pending before the event.
void takeMultipleDatasetsMessage(TestDesktop& d)
{
    const kestrava::Message message = d.messages().take();
    QCOMPARE(QString::fromStdString(message.title), QString("Simulation for Multiple Datasets"));
    QVERIFY(message.icon == kestrava::Icon::Information);
    QVERIFY(message.prompt.starts_with("Multiple datasets are used to simulate more than one dataset at once."));
}

// The table is a function-local static built on the first call, so rule_data and rule index the
// same rows and the row numbers stay stable between them.
const std::vector<Rule>& rules()
{
    static const std::vector<Rule> table = {
        {"optrunsingle selected",
         [](TestDesktop& d) { click(d, "optrunfile"); takeMultipleDatasetsMessage(d); },
         [](TestDesktop& d) { click(d, "optrunsingle"); },
         withFrames({{"optsteady", true}, {"opttrans", true}, {"chkDomenico", true}, {"txttime", true},
                     {"mnumultdset", false}, {"mnusngdset", true}},
                    true),
         {}},
        {"optrunfile selected",
         {},
         [](TestDesktop& d) {
             // The message comes first, the decay-conditions dialog after it.
             d.messages().whileShown = [&d](const kestrava::Message&) {
                 // whileShown runs while the box is up, so this checks that the decay-conditions
                 // dialog is still hidden at that moment; the check step then shows it visible
                 // once the box has closed.
                 QVERIFY(!d.main().decayDialog()->isVisible());
             };
             click(d, "optrunfile");
         },
         withFrames({{"optsteady", false}, {"opttrans", false}, {"txttime", false}, {"chkDomenico", true},
                     {"mnumultdset", true}, {"mnusngdset", false}, {"txtLd", false}},
                    false),
         [](TestDesktop& d) {
             takeMultipleDatasetsMessage(d);
             QVERIFY(d.main().decayDialog()->isVisible());
         }},
        {"optsteady selected",
         [](TestDesktop& d) { click(d, "opttrans"); },
         [](TestDesktop& d) { click(d, "optsteady"); },
         {{"txttime", false}},
         {}},
        {"opttrans selected",
         {},
         [](TestDesktop& d) { click(d, "opttrans"); },
         {{"txttime", true}},
         [](TestDesktop& d) { QCOMPARE(d.main().focusWidget(), d.control("txttime")); }},
        {"optdecay index 1",
         [](TestDesktop& d) { click(d, "optdecay_0"); },
         [](TestDesktop& d) { click(d, "optdecay_1"); },
         {{"txtEthlamda", true}, {"txtEthGamma", false}},
         [](TestDesktop& d) { QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(1)); }},
        {"optdecay index 0",
         {},
         [](TestDesktop& d) { click(d, "optdecay_0"); },
         {{"txtEthlamda", false}, {"txtEthGamma", true}},
         [](TestDesktop& d) { QCOMPARE(d.main().runChoices().EthOrder, std::int16_t(0)); }},
        {"OptDecayCOC index 1",
         [](TestDesktop& d) { click(d, "OptDecayCOC_0"); },
         [](TestDesktop& d) { click(d, "OptDecayCOC_1"); },
         {{"txtCOCLamda", true}, {"txtCOCGamma", false}},
         [](TestDesktop& d) { QCOMPARE(d.main().runChoices().CocOrder, 1.0f); }},
        {"OptDecayCOC index 0",
         {},
         [](TestDesktop& d) { click(d, "OptDecayCOC_0"); },
         {{"txtCOCLamda", false}, {"txtCOCGamma", true}},
         [](TestDesktop& d) { QCOMPARE(d.main().runChoices().CocOrder, 0.0f); }},
        {"ChkDecaySr checked while Steady State is selected",
         {},
         [](TestDesktop& d) { click(d, "ChkDecaySr"); },
         {{"lbldecaysr", true}, {"txtDecaySrCOC", true}, {"optsteady", false}, {"txttime", true}},
         [](TestDesktop& d) {
             QVERIFY(d.control<QRadioButton>("opttrans")->isChecked());
             QCOMPARE(d.main().focusWidget(), d.control("txttime"));
         }},
        {"a source mass typed with a decaying source",
         [](TestDesktop& d) { click(d, "ChkDecaySr"); },
         [](TestDesktop& d) { d.control<QLineEdit>("txtSourceMass")->setText("5000"); },
         {{"txtSourceMass", true}, {"lblsourcemass", true}, {"txtDecaySrCOC", false}, {"lbldecaysr", false}},
         [](TestDesktop& d) {
             // The typed text reaches the window's inputs as the string under "source_mass",
             // unchanged.
             QCOMPARE(d.main().inputs()["source_mass"], std::string("5000"));
             // The Run reads the rate the mass gives: Q·C0/M0 = 51.678 kg/yr over 5000 kg.
             d.control<QPushButton>("cmdrun")->click();
             QVERIFY(d.waitForRun());
             // The expected rate is worked out in double and then cast: 51.6782450304 / 5000 ≈
             // 0.0103356, stored in float as Ks.
             QCOMPARE(d.app().state().Ks, static_cast<float>(51.6782450304 / 5000));
             // Emptying the mass box must enable the decay-rate box again, the reverse of the
             // enabling list for this row.
             d.control<QLineEdit>("txtSourceMass")->clear();  // blank: the rate box again
             QVERIFY(enabled(d, "txtDecaySrCOC"));
         }},
        {"ChkDecaySr unchecked",
         [](TestDesktop& d) {
             click(d, "ChkDecaySr");
             // Ks is set directly so that the check can show unchecking the box leaves the run
             // state alone.
             d.app().state().Ks = 0.15f;
         },
         [](TestDesktop& d) { click(d, "ChkDecaySr"); },
         {{"optsteady", true}, {"lbldecaysr", false}, {"txtDecaySrCOC", false}, {"txttime", false},
          {"txtSourceMass", false}, {"lblsourcemass", false}},
         [](TestDesktop& d) {
             QVERIFY(d.control<QRadioButton>("optsteady")->isChecked());
             // Ks = 0 reaches the run with the snapshot (windowInputsReachTheRunStateOnlyWithARun).
             QVERIFY(!d.main().inputs().ChkDecaySr);
             QCOMPARE(d.app().state().Ks, 0.15f);
         }},
        {"chkDomenico checked, Single Dataset",
         {},
         [](TestDesktop& d) { click(d, "chkDomenico"); },
         {{"txtx", true}, {"txty", true}, {"txtz", true}, {"fraEth", false}},
         [](TestDesktop& d) {
             // With Single Dataset the Domenico dialog opens with its concentration button
             // enabled; the Multiple Datasets row below expects the same dialog with that button
             // disabled.
             QVERIFY(d.main().cocDialog()->isVisible());
             QVERIFY(d.main().cocDialog()->findChild<QPushButton*>("cmdfrmCOCconc")->isEnabled());
         }},
        {"chkDomenico checked, Multiple Datasets",
         [](TestDesktop& d) { click(d, "optrunfile"); takeMultipleDatasetsMessage(d); },
         [](TestDesktop& d) { click(d, "chkDomenico"); },
         {{"txtx", true}, {"txty", true}, {"txtz", true}, {"fraEth", false}},
         [](TestDesktop& d) {
             QVERIFY(d.main().cocDialog()->isVisible());
             QVERIFY(!d.main().cocDialog()->findChild<QPushButton*>("cmdfrmCOCconc")->isEnabled());
         }},
        {"chkDomenico unchecked",
         [](TestDesktop& d) {
             click(d, "chkDomenico");
             // Choosing the area option in the dialog sets RunMode to kRunCocOnlyArea; unchecking
             // the box must restore kRunTwoZone and re-enable the concentration button.
             d.main().cocDialog()->findChild<QPushButton*>("cmdfrmCOCArea")->click();
             QCOMPARE(d.main().runChoices().RunMode, kestrava::kRunCocOnlyArea);
         },
         [](TestDesktop& d) { click(d, "chkDomenico"); },
         {{"txtx", false}, {"txty", false}, {"txtz", false}, {"fraEth", true}},
         [](TestDesktop& d) {
             QCOMPARE(d.main().runChoices().RunMode, kestrava::kRunTwoZone);
             QVERIFY(d.main().cocDialog()->findChild<QPushButton*>("cmdfrmCOCconc")->isEnabled());
         }},
    };
    return table;
}

}  // namespace

// A data-driven test: rule_data names one row per table entry and QTest calls rule once per row,
// each on a fresh TestDesktop, so no row sees another's window or messages.
class EnablingRules : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(rules().size()); ++i)
            QTest::newRow(rules()[i].name) << i;
    }

    void rule()
    {
        QFETCH(int, row);
        const Rule& r = rules()[row];
        TestDesktop desktop;
        desktop.startAndEnterMainWindow();
        if (r.before)
            r.before(desktop);
        // A message left over from the set-up would otherwise be counted against the event, or
        // taken in its place by the row's check.
        QVERIFY2(desktop.messages().pending() == 0, "the set-up left a message unchecked");
        r.event(desktop);
        for (const auto& [name, expected] : r.enabled)
            QVERIFY2(enabled(desktop, name) == expected,
                     qPrintable(QString("%1 should be %2").arg(name, expected ? "enabled" : "disabled")));
        if (r.check)
            r.check(desktop);
        // Every message the event caused must have been taken by the row's check; any still
        // pending fails the row.
        QCOMPARE(desktop.messages().pending(), std::size_t(0));
    }

    // The window as it stands after start-up: Single Dataset selected by the initial focus (so
    // the time box is enabled although Steady State is selected), first order for both.
    void stateAtStartUp()
    {
        TestDesktop desktop;
        desktop.startAndEnterMainWindow();
        QVERIFY(desktop.control<QRadioButton>("optrunsingle")->isChecked());
        QVERIFY(desktop.control<QRadioButton>("optsteady")->isChecked());
        QVERIFY(desktop.control<QRadioButton>("optdecay_1")->isChecked());
        QVERIFY(desktop.control<QRadioButton>("OptDecayCOC_1")->isChecked());
        QVERIFY(!desktop.control<QCheckBox>("ChkDecaySr")->isChecked());
        QVERIFY(!desktop.control<QCheckBox>("chkDomenico")->isChecked());
        for (const auto& [name, expected] : std::vector<std::pair<const char*, bool>>{
                 {"txttime", true}, {"txtEthGamma", false}, {"txtCOCGamma", false}, {"txtDecaySrCOC", false},
                 {"lbldecaysr", false}, {"txtSourceMass", false}, {"lblsourcemass", false}, {"txtx", false}, {"txty", false}, {"txtz", false},
                 {"mnumultdset", false}, {"mnusngdset", true}})
            QVERIFY2(enabled(desktop, name) == expected, name);
        // Default-constructed RunChoices must equal the window's choices right after start-up.
        QVERIFY(desktop.main().runChoices() == kestrava::RunChoices{});  // RunMode 1, first order for both
        // The run state must still equal a default RunState after start-up, because the load does
        // not write it.
        QVERIFY(desktop.app().state() == kestrava::RunState{});  // the load leaves the run state to the runs
        QCOMPARE(desktop.main().focusWidget(), desktop.control("optrunsingle"));
    }

    // The window writes no run state: the load's choices, an unticked "Decaying Source" and the
    // calculated velocity reach the run state with the next run's snapshot, on the run's thread.
    void windowInputsReachTheRunStateOnlyWithARun()
    {
        TestDesktop desktop;
        desktop.startAndEnterMainWindow();
        kestrava::RunState& state = desktop.app().state();
        // Ks is set as a decaying-source run leaves it; ticking and unticking the box must not
        // touch it before a run.
        state.Ks = 0.15f;  // as an earlier run with a decaying source leaves it
        click(desktop, "ChkDecaySr");
        click(desktop, "ChkDecaySr");
        desktop.control<QLineEdit>("txtn")->setText("0.25");
        desktop.control<QPushButton>("cmdcalcvel")->click();
        // Calculating the velocity only fills the text box; the following checks show that Vel and
        // RunMode in the run state stay at their defaults.
        QCOMPARE(desktop.control<QLineEdit>("txtvel")->text(), QString("73"));
        QCOMPARE(state.Ks, 0.15f);
        QCOMPARE(state.Vel, 0.0f);
        QCOMPARE(state.RunMode, 0);

        desktop.control<QPushButton>("cmdrun")->click();
        QVERIFY(desktop.waitForRun());
        desktop.main().outputMenu()->hide();
        // After the run, Ks has been cleared by the run's snapshot of the unticked box, and Vel
        // holds the 73 from the text box.
        QCOMPARE(state.Ks, 0.0f);
        QCOMPARE(state.Vel, 73.0f);
        QCOMPARE(state.RunMode, kestrava::kRunTwoZone);
        QCOMPARE(state.EthOrder, std::int16_t(1));
        QCOMPARE(state.CocOrder, 1.0f);
        QCOMPARE(state.LamdaEth, 5.11f);
        QCOMPARE(state.LamdaCoc, 2.26f);
        // Only the relation between the two lengths is checked, not their values.
        QVERIFY(state.PlumeLen > state.Le);
        // The run must finish without showing any message box.
        QCOMPARE(desktop.messages().pending(), std::size_t(0));
    }

    // The recorder's own check: a message box nobody took fails the test that showed it.
    void uncheckedMessageFailsTheTest()
    {
        TestDesktop desktop;
        desktop.startAndEnterMainWindow();
        click(desktop, "optrunfile");  // shows "Simulation for Multiple Datasets", left unchecked
        // Clicking optrunfile leaves exactly one message pending.
        QCOMPARE(desktop.messages().pending(), std::size_t(1));
        // With Continue, the next failing check, the one inside cleanup, is marked as an expected
        // failure, so the test proves cleanup reports the untaken box and still passes.
        QEXPECT_FAIL("", "the Multiple Datasets message is left unchecked on purpose", Continue);
        desktop.messages().cleanup(__FILE__, __LINE__);
        // cleanup also empties the queue, so nothing pending remains after it reports.
        QCOMPARE(desktop.messages().pending(), std::size_t(0));
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot in
// turn, with rule once per row of rule_data.
QTEST_MAIN(EnablingRules)
#include "tst_main_window_rules.moc"
