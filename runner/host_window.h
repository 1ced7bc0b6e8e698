#pragma once

#include <QtWidgets/QWidget>

// The process's one top-level window. The runner owns it; the application fills it with its
// start-up screen and later sizes, centres and shows it. Closing it ends the event loop, whatever
// other top-level windows are open.
class HostWindow final : public QWidget
{
public:
    HostWindow();

    // Whether the application put a widget into the window.
    bool hasContent() const;

protected:
    void closeEvent(QCloseEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif
};
