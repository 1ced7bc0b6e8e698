/*
 * Asks for an opinion on a notice and sends the approval or rejection. show() puts the frame and
 * form made by build() on the modal stack and waits for the route's result; the confirm button
 * runs submit(), which checks the text and starts runSubmit() to do the sending. m_submitting and
 * m_error hold the state between these steps, and refresh() must follow a change to either for the
 * widgets to show it.
 */
#include "features/messages/pages/notice_action_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int dialogWidth = 480;
constexpr int commentLines = 5;

// The only action compared by name: any other value gets the reject title, the reject dialog and
// the required reason.
const QString approveAction = QStringLiteral("approve");

} // namespace

NoticeActionDialog::NoticeActionDialog(DesktopModalRoute *route, DesktopMessageController *messages,
                                       WorkNoticeItem notice, QString action, DesktopModalDialog *frame)
    : m_route(route)
    , m_messages(messages)
    , m_notice(std::move(notice))
    , m_action(std::move(action))
    , m_frame(frame)
    , m_comment(new DesktopTextInput(commentLines))
    , m_errorLabel(new QLabel)
{
    setObjectName(QStringLiteral("notice-action-form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_comment->setObjectName(QStringLiteral("notice-action-comment"));
    m_comment->setFieldKey(QStringLiteral("notice-action-comment-editor"));
    DesktopFormField::Options options;
    options.labelPosition = DesktopFormLabelPosition::Top;
    options.minHeight = 0;
    auto *field = new DesktopFormField(isApprove() ? QStringLiteral("审批意见（选填）")
                                                   : QStringLiteral("驳回原因（必填）"),
                                       m_comment, options);
    field->setObjectName(QStringLiteral("notice-action-comment-field"));
    layout->addWidget(field);

    m_errorLabel->setObjectName(QStringLiteral("notice-action-error"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(DesktopThemeFonts::font(13));
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errorLabel->setPalette(palette);
    layout->addWidget(m_errorLabel);

    frame->setObjectName(isApprove() ? QStringLiteral("notice-approve-dialog")
                                     : QStringLiteral("notice-reject-dialog"));
    frame->setDialogWidth(dialogWidth);
    frame->setConfirmLabel(QStringLiteral("确认"));
    frame->setTone(DesktopModalActionTone::Primary);
    frame->setOnConfirm([this] { submit(); });
    // Cancelling is ignored while a submission runs, so the dialog is still there to receive its
    // outcome.
    frame->setOnCancel([this] {
        if (!m_submitting && isOpen()) {
            m_route->close();
        }
    });
    // Applies the starting state, which hides the empty error label before the form goes into the
    // frame.
    refresh();
    frame->setContent(this);
}

DesktopModalDialog *NoticeActionDialog::build(DesktopModalRoute *route, DesktopMessageController *messages,
                                              const WorkNoticeItem &notice, const QString &action)
{
    auto *frame = new DesktopModalDialog(titleOf(action), DesktopModalPresentation::Form);
    // The pointer is not kept because the constructor passes the form to the frame through
    // setContent.
    new NoticeActionDialog(route, messages, notice, action, frame);
    return frame;
}

QCoro::Task<bool> NoticeActionDialog::show(QWidget *context, DesktopMessageController *messages,
                                           WorkNoticeItem notice, QString action)
{
    // The controller may be gone by the time the builder runs; the form then gets null, and a
    // submission ends in the general failure text.
    QPointer<DesktopMessageController> guarded(messages);
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [guarded, notice,
                                                action](DesktopModalRoute *route) -> QWidget * {
        return build(route, guarded.data(), notice, action);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    const std::optional<bool> taken = co_await std::move(shown);
    // A dialog that ends without a result counts as not taken.
    co_return taken.value_or(false);
}

QString NoticeActionDialog::titleOf(const QString &action)
{
    return action == approveAction ? QStringLiteral("同意审批") : QStringLiteral("驳回审批");
}

bool NoticeActionDialog::isApprove() const
{
    return m_action == approveAction;
}

bool NoticeActionDialog::isOpen() const
{
    return m_route && m_route->isOpen();
}

void NoticeActionDialog::refresh()
{
    m_frame->setBusy(m_submitting);
    m_comment->setEnabled(!m_submitting);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void NoticeActionDialog::submit()
{
    if (m_submitting || !isOpen()) {
        return;
    }
    // Trimmed first, so a reason of blanks only is refused as empty; an approval may go out with
    // an empty comment.
    const QString comment = m_comment->text().trimmed();
    if (!isApprove() && comment.isEmpty()) {
        m_error = QStringLiteral("请填写驳回原因");
        refresh();
        return;
    }
    // Set before the coroutine starts, since a second confirm and the cancel button both test it.
    m_submitting = true;
    m_error.reset();
    refresh();
    ignoringFailure(runSubmit(this, comment));
}

// Static, with a guarded pointer and its own copy of the comment, because the form may be
// destroyed while the request is under way. A QCoro task starts running at once, so self is still
// valid on the first line.
QCoro::Task<void> NoticeActionDialog::runSubmit(QPointer<NoticeActionDialog> self, QString comment)
{
    QPointer<DesktopMessageController> messages = self->m_messages;
    bool taken = false;
    if (messages) {
        try {
            QCoro::Task<bool> sending = messages->submitAction(self->m_notice, self->m_action, comment);
            taken = co_await std::move(sending);
        } catch (...) {
            // An exception is treated like a refusal: the form stays open and can be sent again.
            taken = false;
        }
    }
    // Checked after the wait and before any member is touched; a closed or destroyed form has
    // nowhere to show the outcome.
    if (!self || !self->isOpen()) {
        co_return;
    }
    if (taken) {
        // m_submitting stays true on success, so the action cannot be sent again while the route
        // closes.
        self->m_route->closeWith(true);
        co_return;
    }
    self->m_submitting = false;
    // The controller's own message is preferred; the general text covers a controller that is gone
    // or gives no reason.
    const std::optional<QString> failure = messages ? messages->actionError() : std::nullopt;
    self->m_error = failure.value_or(QStringLiteral("处理失败，请重试"));
    self->refresh();
}
