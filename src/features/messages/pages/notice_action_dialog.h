#pragma once

#include "features/messages/desktop_message_controller.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextInput;
class QLabel;

// Approves or rejects a notice from its card, with an opinion (required to reject). It closes with
// true once the service took the action; a failure stays in the dialog for another attempt, and
// nothing closes it while it submits. This widget is the form inside the kit's modal frame (frame()).
class NoticeActionDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeActionDialog)

public:
    static DesktopModalDialog *build(DesktopModalRoute *route, DesktopMessageController *messages,
                                     const WorkNoticeItem &notice, const QString &action);
    // Shows the dialog over the context's window: true when the action was taken.
    static QCoro::Task<bool> show(QWidget *context, DesktopMessageController *messages, WorkNoticeItem notice,
                                  QString action);

    static QString titleOf(const QString &action);

    const QString &action() const { return m_action; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopModalDialog *frame() const { return m_frame; }
    DesktopTextInput *commentInput() const { return m_comment; }
    QLabel *errorLabel() const { return m_errorLabel; }

    // The confirm button, as the user presses it.
    void submit();

private:
    NoticeActionDialog(DesktopModalRoute *route, DesktopMessageController *messages, WorkNoticeItem notice,
                       QString action, DesktopModalDialog *frame);

    bool isApprove() const;
    bool isOpen() const;
    void refresh();
    static QCoro::Task<void> runSubmit(QPointer<NoticeActionDialog> self, QString comment);

    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopMessageController> m_messages;
    WorkNoticeItem m_notice;
    QString m_action;
    bool m_submitting = false;
    std::optional<QString> m_error;

    DesktopModalDialog *m_frame;
    DesktopTextInput *m_comment;
    QLabel *m_errorLabel;
};
