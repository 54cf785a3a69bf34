// The start-up window "Kestrava V1.0": the product name, its picture and Next >>, which leads to
// the main window.
#pragma once

#include <QWidget>

#include <filesystem>

class QLabel;
class QPushButton;

namespace kestrava::ui {

inline constexpr const char* kStartupPicture = "Kestrava-Startup.png";
inline constexpr const char* kApplicationIcon = "Kestrava.png";

class StartWindow : public QWidget {
    Q_OBJECT
public:
    StartWindow();

    void loadPicture(const std::filesystem::path& file);
    QPushButton* nextButton() const { return okButton_; }
    // True once Next >> has been pressed; closing the window before that ends the program.
    bool passed() const { return passed_; }

signals:
    void nextPressed();
    void closedBeforeNext();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* pictureLabel_;
    QPushButton* okButton_;
    bool passed_ = false;
};

}  // namespace kestrava::ui
