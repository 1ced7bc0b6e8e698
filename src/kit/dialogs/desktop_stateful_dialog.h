#pragma once

#include "kit/dialogs/desktop_modal_dialog.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopStateStack;

// A form dialog whose body may wait for a load: the body, the loading view, or the failure with its
// retry in the body's place, inside one DesktopModalDialog (title, primary button, busy, cancel).
class DesktopStatefulDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStatefulDialog)

public:
    DesktopStatefulDialog(const QString &title, QWidget *body, QWidget *parent = nullptr);

    DesktopModalDialog *dialog() const { return m_dialog; }
    DesktopStateStack *states() const { return m_states; }
    void showBody();
    void showLoading(const QString &text = QStringLiteral("加载中"));
    void showFailure(const QString &message, std::function<void()> retry);
    bool isShowingBody() const;

private:
    DesktopModalDialog *m_dialog;
    DesktopStateStack *m_states;
};
