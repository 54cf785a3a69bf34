/*
 * Small helpers that set a widget's text colour, set its font size, and centre a window on its
 * screen.
 */
#include "ui/desktop/WindowStyle.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace kestrava::ui {

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // Only the Active and Inactive groups are changed; the Disabled group keeps the style's grey.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(palette);
}

void setPointSize(QWidget* widget, double points, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

void centreOnScreen(QWidget* window)
{
    // A window not yet placed on a screen uses the primary screen; with no screen at all the
    // window is not moved.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame geometry includes the title bar, so the whole framed window is centred. The
    // available geometry leaves out panels and taskbars.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace kestrava::ui
