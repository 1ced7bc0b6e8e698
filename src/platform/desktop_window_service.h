#pragma once

#include <QtCore/QSize>

#include <QCoro/QCoroTask>

class QWidget;

// Gives the main window its start-up geometry and title and shows it.
class DesktopWindowService final
{
public:
    static constexpr QSize initialSize{1440, 900};
    static constexpr QSize minimumSize{1180, 720};

    // Leaves full screen, maximised or minimised state, sizes and centres the window on the display
    // under the mouse pointer (the primary one when none), sets its minimum size and title "Corvane",
    // shows it and gives it the focus.
    static QCoro::Task<void> configure(QWidget *window);
};
