// About Kestrava: the logos, the version, the credits, the disclaimer and System Info.
#pragma once

#include "core/Frontend.h"
#include "ui/desktop/DesktopHooks.h"

#include <QDialog>

#include <filesystem>

class QLabel;

namespace kestrava::ui {

inline constexpr const char* kLogoJpeg = "Kestrava-Logo.jpg";
inline constexpr const char* kLogoGif = "Kestrava-Emblem.gif";

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(Frontend& frontend, DesktopHooks& hooks);

    // Loads the JPEG logo into Picture1 and the GIF logo into picIcon.
    void loadPictures(const std::filesystem::path& appFolder);
    // Shows the window without blocking; after OK closed it, the pictures are loaded afresh.
    void showAbout(const std::filesystem::path& appFolder);

    // cmdSysInfo: the first system-information program found, else the unavailable message.
    void startSystemInfo();

private:
    Frontend& frontend_;
    DesktopHooks& hooks_;
    QLabel* iconLabel_;
    QLabel* pictureLabel_;
    bool loaded_ = false;
};

}  // namespace kestrava::ui
