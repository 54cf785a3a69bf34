// The help window: "Kestrava1.0Help.html" of the application folder, opened at its contents.
#pragma once

#include <QWidget>

#include <filesystem>

class QTextBrowser;

namespace kestrava::ui {

inline constexpr const char* kHelpFile = "Kestrava1.0Help.html";

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    void setHelpFile(std::filesystem::path file) { file_ = std::move(file); }
    const std::filesystem::path& helpFile() const { return file_; }
    // Opens the help file at its contents; false when the file is missing.
    bool showContents();

    QTextBrowser* browser() const { return browser_; }

private:
    std::filesystem::path file_;
    QTextBrowser* browser_;
};

}  // namespace kestrava::ui
