/*
 * Declares a widget that keeps its arguments for life and signs out in a coroutine not bound to
 * that life.
 */
#pragma once

#include "shell/app/desktop_main_screen_factory.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopButton;
class QLabel;

// A plain main screen: who is signed in, for which domain, and a sign-out button.
class DesktopPlaceholderMainScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPlaceholderMainScreen)

public:
    explicit DesktopPlaceholderMainScreen(DesktopMainScreenArguments arguments, QWidget *parent = nullptr);
    ~DesktopPlaceholderMainScreen() override;

    // The reference is into this screen's own arguments and is valid only while the screen lives.
    const ManagementDomainScope &scope() const { return m_arguments.scope; }

private:
    static QCoro::Task<void> signOut(QPointer<DesktopPlaceholderMainScreen> self,
                                     std::function<QCoro::Task<void>()> operation);

    DesktopMainScreenArguments m_arguments;
    DesktopButton *m_signOut;
    // True from the start of a sign-out until it returns to a living screen.
    bool m_signingOut = false;
};
