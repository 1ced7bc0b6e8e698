#pragma once

#include "features/approvals/desktop/desktop_approval_inbox_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopModalDialog;
class DesktopModalRoute;
class QLabel;

// What confirming an urge runs, e.g. the urge gateway's urge of one task; it never throws.
using DesktopApprovalUrgeAction = std::function<QCoro::Task<DesktopApprovalUrgeResult>()>;

// Asks before urging the approvers of an own application. It closes only on a successful urge; a
// refusal shows its message in red and the dialog stays open. Nothing closes it while the urge runs.
// This widget is the message inside the kit's modal frame (frame()).
class DesktopApprovalUrgeDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalUrgeDialog)

public:
    // The modal frame holding a new dialog; the route is closed with the accepted
    // DesktopApprovalUrgeResult, or without a result when cancelled.
    static DesktopModalDialog *build(DesktopModalRoute *route, DesktopApprovalUrgeAction confirm);
    // Shows the dialog over the context's window: the accepted result, or none when cancelled.
    static QCoro::Task<std::optional<DesktopApprovalUrgeResult>> show(QWidget *context,
                                                                      DesktopApprovalUrgeAction confirm);

    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopModalDialog *frame() const { return m_frame; }

    // The confirm button, as the user runs it.
    void submit();

private:
    DesktopApprovalUrgeDialog(DesktopModalRoute *route, DesktopApprovalUrgeAction confirm,
                              DesktopModalDialog *frame);

    bool isOpen() const;
    void refresh();
    static QCoro::Task<void> runSubmit(QPointer<DesktopApprovalUrgeDialog> self);

    QPointer<DesktopModalRoute> m_route;
    DesktopApprovalUrgeAction m_confirm;
    bool m_submitting = false;
    std::optional<QString> m_error;

    DesktopModalDialog *m_frame;
    QLabel *m_errorLabel;
};
