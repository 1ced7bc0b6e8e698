#pragma once

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_stack.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopStateView;

// A form dialog whose body may wait for a load: the body, the loading view, or the failure with its
// retry in the body's place, inside one DesktopModalDialog (title, primary button, busy, cancel). The
// form frame, the base-data form dialog and the load-edit-submit dialogs of the system pages stand in
// it; a modal route shows it as its content.
class DesktopStatefulDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStatefulDialog)

public:
    DesktopStatefulDialog(const QString &title, QWidget *body,
                          DesktopStateSizing sizing = DesktopStateSizing::largest, QWidget *parent = nullptr);

    DesktopModalDialog *dialog() const { return m_dialog; }
    DesktopStateStack *states() const { return m_states; }
    DesktopStateView *stateView() const;
    void showBody();
    void showLoading(const QString &text = QStringLiteral("加载中"));
    void showFailure(const QString &message, std::function<void()> retry);
    // The loading view while `loading`, else the failure with its retry, else the body.
    void showState(bool loading, const std::optional<QString> &failure, std::function<void()> retry,
                   const QString &loadingText = QStringLiteral("加载中"));
    bool isShowingBody() const;

private:
    DesktopModalDialog *m_dialog;
    DesktopStateStack *m_states;
};
