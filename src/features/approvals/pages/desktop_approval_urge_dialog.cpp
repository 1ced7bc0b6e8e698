/*
 * Asks for confirmation in a modal frame and runs the caller's urge action as a coroutine. build()
 * makes the frame and the form inside it, and the constructor connects the frame's confirm and
 * cancel to the form. A confirm goes through submit() to runSubmit(), which closes the route with
 * a successful result or returns the form to its editable state with an error. m_submitting and
 * m_error hold that state, and refresh() must follow a change to either for the frame and label to
 * show it.
 */
#include "features/approvals/pages/desktop_approval_urge_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, const QString &name, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so a message containing "<b>" appears literally and is not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopApprovalUrgeDialog::DesktopApprovalUrgeDialog(DesktopModalRoute *route,
                                                     DesktopApprovalUrgeAction confirm,
                                                     DesktopModalDialog *frame)
    : m_route(route)
    , m_confirm(std::move(confirm))
    , m_frame(frame)
{
    setObjectName(QStringLiteral("desktop-approval-urge-form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(QStringLiteral("将提醒当前审批人尽快处理，是否继续？"),
                                 QStringLiteral("desktop-approval-urge-message"), DesktopPalette::regularText,
                                 this));
    m_errorLabel =
        plainLabel(QString(), QStringLiteral("desktop-approval-urge-error"), DesktopPalette::error, this);
    layout->addWidget(m_errorLabel);

    frame->setObjectName(QStringLiteral("desktop-approval-urge-dialog"));
    frame->setDialogWidth(480);
    frame->setConfirmLabel(QStringLiteral("催办"));
    frame->setTone(DesktopModalActionTone::Warning);
    frame->setOnConfirm([this] { submit(); });
    frame->setOnCancel([this] {
        if (!m_submitting && isOpen()) {
            m_route->close();
        }
    });
    // Needs m_errorLabel, so it comes after the label is built; with no error yet it hides the
    // empty label.
    refresh();
    frame->setContent(this);
}

DesktopModalDialog *DesktopApprovalUrgeDialog::build(DesktopModalRoute *route,
                                                     DesktopApprovalUrgeAction confirm)
{
    auto *frame = new DesktopModalDialog(QStringLiteral("确认催办"), DesktopModalPresentation::Form);
    // The pointer is not kept here because the constructor passes the form to the frame through
    // setContent().
    new DesktopApprovalUrgeDialog(route, std::move(confirm), frame);
    return frame;
}

QCoro::Task<std::optional<DesktopApprovalUrgeResult>>
DesktopApprovalUrgeDialog::show(QWidget *context, DesktopApprovalUrgeAction confirm)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [confirm](DesktopModalRoute *route) -> QWidget * {
        return build(route, confirm);
    };
    QCoro::Task<std::optional<DesktopApprovalUrgeResult>> shown =
        showDesktopModalDialog<DesktopApprovalUrgeResult>(context, builder);
    const std::optional<DesktopApprovalUrgeResult> result = co_await std::move(shown);
    co_return result;
}

bool DesktopApprovalUrgeDialog::isOpen() const
{
    // A destroyed route leaves the QPointer null and counts as closed.
    return m_route && m_route->isOpen();
}

void DesktopApprovalUrgeDialog::refresh()
{
    m_frame->setBusy(m_submitting);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void DesktopApprovalUrgeDialog::submit()
{
    if (m_submitting || !isOpen()) {
        return;
    }
    // Set before the coroutine starts, so a second press stops at the check above.
    m_submitting = true;
    m_error.reset();
    refresh();
    ignoringFailure(runSubmit(this));
}

QCoro::Task<void> DesktopApprovalUrgeDialog::runSubmit(QPointer<DesktopApprovalUrgeDialog> self)
{
    // A copy in the coroutine's own frame, which outlives the dialog if that is destroyed during
    // the wait.
    const DesktopApprovalUrgeAction confirm = self->m_confirm;
    // Starting from failure means an empty action ends on the error path below.
    DesktopApprovalUrgeResult result = DesktopApprovalUrgeResult::failed();
    if (confirm) {
        try {
            QCoro::Task<DesktopApprovalUrgeResult> urging = confirm();
            result = co_await std::move(urging);
        } catch (...) {
            result = DesktopApprovalUrgeResult::failed();
        }
    }
    // The dialog or its route may have gone during the wait, so self is tested before its members
    // are used.
    if (!self || !self->isOpen()) {
        co_return;
    }
    if (result.succeeded) {
        self->m_route->closeWith(result);
        co_return;
    }
    self->m_submitting = false;
    // A refusal without a message shows the text of failed(). That text is dereferenced even when
    // the result has its own message, so failed() must carry one.
    self->m_error = result.message.value_or(*DesktopApprovalUrgeResult::failed().message);
    self->refresh();
}
