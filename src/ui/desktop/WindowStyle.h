// Sizes and looks shared by every window: twips become pixels at 15 twips per pixel, and the
// few colours and fonts the windows use for captions and marked boxes.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

class QWidget;
class QLabel;

namespace kestrava::ui {

inline constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips) { return twips / kTwipsPerPixel; }
inline QSize twipsSize(int width, int height) { return {px(width), px(height)}; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

// The colours of the designed windows.
inline const QColor kDarkBlue{0x00, 0x00, 0x80};
inline const QColor kBlue{0x00, 0x00, 0xFF};
inline const QColor kPurple{0x80, 0x00, 0x80};
inline const QColor kMagenta{0xC0, 0x00, 0xC0};
inline const QColor kRed{0xFF, 0x00, 0x00};

// Text (and, for boxes, typed text) in a colour while enabled; disabled controls keep the
// style's grey so the enabling rules stay visible.
void setTextColour(QWidget* widget, const QColor& colour);
void setPointSize(QWidget* widget, double points, bool bold = false);

// Centres a top-level window on the screen it will appear on.
void centreOnScreen(QWidget* window);

}  // namespace kestrava::ui
