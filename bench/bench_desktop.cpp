// A batch started from the main window, as the user starts it: the run works on its own thread
// while the progress window, the labels and the output windows follow it. Compare with
// BM_TwoZoneBatchOf10000 in bench_batch (the same file without windows): the windows should cost
// little, since only message boxes make the run wait.
#include "run/ApplicationFolder.h"
#include "ui/desktop/DesktopApplication.h"
#include "ui/windows/StartWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/BatchDecayDialog.h"

#include "GeneratedBatch.h"
#include "ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>

namespace kestrava {
namespace {

// Message boxes are counted, not shown: the generated sites should need none.
class CountingPresenter : public ui::MessagePresenter {
public:
    void present(const Message&, QWidget*) override { ++count; }
    bool ask(const Message&, const QString&, QWidget*) override { ++count; return false; }
    int count = 0;
};

void BM_TwoZoneBatchOf10000FromTheWindow(benchmark::State& state)
{
    constexpr int kDatasets = 10000;
    bench::ScratchFolder folder;
    prepareApplicationFolder(folder.path);
    const auto batchFile = bench::writeGeneratedBatch(folder.path, kDatasets);

    auto presenter = std::make_shared<CountingPresenter>();
    ui::DesktopHooks hooks;
    hooks.messages = presenter;
    hooks.openFile = [](const QString&) { return true; };
    hooks.startProgram = [](const QString&) { return true; };
    ui::DesktopApplication app(folder.path, std::move(hooks));
    app.start();
    app.startupWindow().nextButton()->click();
    ui::MainWindow& main = app.mainWindow();
    main.findChild<QRadioButton*>("optrunfile")->click();
    main.decayDialog()->findChild<QPushButton*>("CmdMultDone")->click();
    main.findChild<QLineEdit*>("txtrunfile")->setText(QString::fromStdString(batchFile.string()));

    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&app, &ui::DesktopApplication::runFinished, &loop, &QEventLoop::quit);
        main.findChild<QPushButton*>("cmdrun")->click();
        loop.exec();
    }
    // The one message is the window's note on choosing multiple datasets.
    state.counters["messages"] = presenter->count;
    state.SetItemsProcessed(state.iterations() * kDatasets);
}
BENCHMARK(BM_TwoZoneBatchOf10000FromTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace kestrava

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
