/*
 * Shows one approval task in a modal detail dialog and drives it through loading, error, content
 * and empty states. The constructor wires the panel, footer and frame; after that, handlers change
 * a flag and call sync(), which derives what is visible from those flags and the facade. Longer
 * work runs in static coroutines that hold a QPointer to the dialog, since the widget can be
 * deleted while they are suspended, and they test it again after a co_await. The load comes first,
 * a requested edit follows it, and closing goes through the route with m_closing set beforehand.
 */
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"

#include "core/async/ignoring_failure.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The label has no parent yet; the layout it is added to gives it one. Plain text format keeps
// characters such as "<" in the text from being read as markup.
QLabel *plainLabel(const QString &text, const QColor &color, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The parameters are taken by value so that the coroutine frame owns them while the send is
// suspended. If the controller is already gone, the caller gets a failed result instead of an
// exception. The order changes on the way: content comes first here, attachment ids come first in
// the facade's send().
QCoro::Task<DesktopApprovalCommentResult>
sendTaskCommentThrough(QPointer<DesktopApprovalDetailController> facade, QString content,
                       QStringList attachmentIds)
{
    if (!facade) {
        co_return DesktopApprovalCommentResult::failed(QStringLiteral("当前详情缺少评论上下文"));
    }
    QCoro::Task<DesktopApprovalCommentResult> sending =
        facade->comments().send(std::move(attachmentIds), std::move(content));
    const DesktopApprovalCommentResult result = co_await std::move(sending);
    co_return result;
}

} // namespace

// Members are initialised in declaration order, so m_inputs is filled before m_facade and
// m_scrollRestored read it; the moved-from parameter must not be read there. A starting offset of
// 0 or less counts as restored at once, so scroll reports begin without waiting for a restore.
DesktopApprovalTaskDetailDialog::DesktopApprovalTaskDetailDialog(DesktopModalRoute *route, Inputs inputs,
                                                                 DesktopDetailDialog *frame)
    : m_route(route)
    , m_inputs(std::move(inputs))
    , m_facade(m_inputs.facade)
    , m_scrollRestored(m_inputs.initialScrollOffset <= 0)
    , m_frame(frame)
    , m_footer(new QWidget)
{
    setObjectName(QStringLiteral("desktop-approval-task-detail-body"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_noticeLabel =
        plainLabel(QString(), DesktopPalette::warning, QStringLiteral("desktop-approval-task-detail-notice"));
    m_noticeLabel->hide();
    layout->addWidget(m_noticeLabel);

    // The panel and the action bar receive the same two actions, so completing or resubmitting
    // from either takes the same path. They capture a QPointer because a copy of the action may be
    // called after this dialog is gone; both coroutines then return at once.
    QPointer<DesktopApprovalTaskDetailDialog> self(this);
    const DesktopApprovalAsyncAction complete = [self] { return runComplete(self); };
    const DesktopApprovalAsyncAction resubmitting = [self] { return runResubmit(self); };
    DesktopApprovalDetailPanelInputs panel;
    panel.facade = m_facade;
    panel.task = m_inputs.task;
    panel.onComplete = complete;
    panel.onResubmit = resubmitting;
    panel.contentOnly = true;
    panel.compact = m_inputs.reviewer;
    panel.files = m_inputs.files;
    m_panel = new DesktopApprovalDetailPanel(std::move(panel));
    layout->addWidget(m_panel, 1);

    m_footer->setObjectName(QStringLiteral("desktop-approval-task-detail-footer"));
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->setSpacing(12);
    m_preparing = plainLabel(QStringLiteral("正在准备修改页…"), DesktopPalette::secondaryText,
                             QStringLiteral("desktop-approval-task-detail-preparing"));
    m_preparing->setWordWrap(false);
    footerLayout->addWidget(m_preparing, 0, Qt::AlignVCenter);
    m_comment = new DesktopButton(QStringLiteral("评论"), DesktopButton::Variant::Outlined);
    m_comment->setObjectName(QStringLiteral("desktop-approval-task-detail-comment"));
    m_comment->setOnPressed([this] { startComment(); });
    footerLayout->addWidget(m_comment, 0, Qt::AlignVCenter);
    DesktopApprovalActionBarInputs bar;
    bar.facade = m_facade;
    bar.task = m_inputs.task;
    bar.reminders = m_inputs.reminders;
    bar.onComplete = complete;
    bar.onResubmit = resubmitting;
    bar.bordered = false;
    bar.files = m_inputs.files;
    m_actions = new DesktopApprovalActionBar(std::move(bar));
    footerLayout->addWidget(m_actions, 0, Qt::AlignVCenter);
    // Whether the bar has any action decides its own visibility and also that of the whole footer,
    // so a change has to go through sync().
    connect(m_actions, &DesktopApprovalActionBar::emptinessChanged, this, [this] { sync(); });

    frame->setObjectName(QStringLiteral("desktop-approval-task-detail-dialog"));
    frame->setTitle(titleOf(m_inputs.task));
    frame->setDialogWidth(dialogWidth);
    frame->setDialogHeight(dialogHeight);
    frame->setShowCloseAction(false);
    frame->setContentInsets(QMargins(24, 20, 24, 20));
    // Closing from the frame goes through requestClose(), which can refuse it while an edit is
    // being prepared.
    frame->setOnClose([this] { requestClose(); });
    frame->setOnRetry([this] { retry(); });
    frame->setActions({m_footer});
    frame->setContent(this);

    QScrollBar *scroll = frame->contentScrollArea()->verticalScrollBar();
    // Content that grows after the first layout widens the range, which gives followScroll()
    // another chance to reach the stored offset.
    connect(scroll, &QScrollBar::rangeChanged, this, [this] { followScroll(); });
    connect(scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // Positions passed through while restoring are not reported. With a stored offset of 500
        // and a range that so far ends at 300, the bar moves to 300, and reporting that would
        // replace the caller's 500.
        if (m_scrollRestored && m_inputs.onScrolled) {
            m_inputs.onScrolled(value);
        }
    });
    if (m_facade) {
        connect(m_facade, &ChangeNotifier::changed, this, &DesktopApprovalTaskDetailDialog::sync);
    }
    // m_loading starts as true, so this first pass puts the frame into its loading state before
    // the load itself has begun.
    sync();
    // The load starts after the first frame, as the dialog is already on screen.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            ignoringFailure(runLoad(self));
        }
    });
}

DesktopDetailDialog *DesktopApprovalTaskDetailDialog::build(DesktopModalRoute *route, Inputs inputs)
{
    // The title is read before the inputs are moved into the body. The body is not returned: its
    // constructor installs it as the content of the frame.
    auto *frame = new DesktopDetailDialog(titleOf(inputs.task));
    new DesktopApprovalTaskDetailDialog(route, std::move(inputs), frame);
    return frame;
}

QCoro::Task<void> DesktopApprovalTaskDetailDialog::show(QWidget *context, Inputs inputs)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [inputs](DesktopModalRoute *route) -> QWidget * {
        // The lambda's captured inputs are const, so each call of the builder hands build() its
        // own copy.
        return build(route, inputs);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    co_await std::move(shown);
}

QString DesktopApprovalTaskDetailDialog::titleOf(const DesktopApprovalTask &task)
{
    return task.title + QStringLiteral(" - 审批查看");
}

QScrollArea *DesktopApprovalTaskDetailDialog::scrollArea() const
{
    return m_frame->contentScrollArea();
}

// The route is held weakly, so a destroyed route counts as closed. The coroutines ask this after
// waiting, before they close the route or show something.
bool DesktopApprovalTaskDetailDialog::isOpen() const
{
    return m_route && m_route->isOpen();
}

// Recomputes the whole view from the current flags, so it can be called at any time and
// repeatedly. Loading wins over an error, and an error over content. A failed load shows the error
// even if the facade holds a detail, whereas an error of the facade itself is shown only when
// there is no detail to keep on screen.
void DesktopApprovalTaskDetailDialog::sync()
{
    DesktopApprovalDetailController *facade = m_facade;
    const bool hasDetail = facade && facade->detail().has_value();
    const std::optional<QString> facadeError = facade ? facade->error() : std::nullopt;
    if (m_loading || (facade && facade->isLoading() && !hasDetail)) {
        m_frame->setMessage(QStringLiteral("正在加载审批详情"));
        m_frame->setState(DesktopDetailDialogState::Loading);
    } else if (m_loadError || (facadeError && !hasDetail)) {
        m_frame->setMessage(m_loadError ? m_loadError : facadeError);
        m_frame->setState(DesktopDetailDialogState::Error);
    } else if (hasDetail) {
        m_frame->setMessage(std::nullopt);
        m_frame->setState(DesktopDetailDialogState::Content);
    } else {
        m_frame->setMessage(std::nullopt);
        m_frame->setState(DesktopDetailDialogState::Empty);
    }

    m_noticeLabel->setText(m_notice.value_or(QString()));
    m_noticeLabel->setVisible(m_notice.has_value());

    // Read back from the frame, so the footer follows the state chosen just above.
    const bool content = m_frame->state() == DesktopDetailDialogState::Content;
    const bool comments = m_inputs.reviewer && facade && facade->comments().isAvailable();
    m_preparing->setVisible(m_preparingEdit);
    m_comment->setVisible(!m_preparingEdit && comments);
    // The facade is dereferenced only when comments is true, which already implies that it is not
    // null.
    m_comment->setActive(comments && !facade->comments().isSubmitting());
    m_actions->setVisible(!m_preparingEdit && !m_actions->isEmpty());
    // The kit shows a footer for any action widget; an empty one would leave a blank strip.
    const bool footer = m_preparingEdit || comments || !m_actions->isEmpty();
    m_frame->footer()->setVisible(content && footer);
    // Matches the check in requestClose(): the button looks inactive exactly while an edit is
    // being prepared.
    m_frame->closeButton()->setActive(!m_preparingEdit);
    // The state may just have become Content without any change of the scroll range, so the signal
    // alone would not be enough.
    followScroll();
}

// Moves towards the stored offset as far as the range allows and stops once it is reached. For a
// target of 500 and a maximum of 300 the bar goes to 300 and the restore stays open; when the
// maximum grows to 800, the bar goes to 500 and the restore is done.
void DesktopApprovalTaskDetailDialog::followScroll()
{
    if (m_scrollRestored || m_loading || m_frame->state() != DesktopDetailDialogState::Content) {
        return;
    }
    QScrollBar *bar = m_frame->contentScrollArea()->verticalScrollBar();
    const int target = int(std::lround(m_inputs.initialScrollOffset));
    bar->setValue(std::min(target, bar->maximum()));
    if (bar->maximum() >= target) {
        m_scrollRestored = true;
    }
}

void DesktopApprovalTaskDetailDialog::requestClose()
{
    // A second request, or one made during the preparation of an edit, is dropped.
    if (m_closing || m_preparingEdit || !isOpen()) {
        return;
    }
    DesktopModalStack *stack = DesktopModalStack::existingFor(m_frame);
    // Only the topmost route may close, so a request that arrives while another dialog lies above
    // this one leaves both open.
    if (stack && stack->topRoute() != m_route) {
        return;
    }
    m_closing = true;
    m_route->close();
}

// Callers pass a live dialog, since the pointer is used untested up to the first co_await.
// Clearing the old error and calling sync() first makes a retry show the loading state again.
QCoro::Task<void> DesktopApprovalTaskDetailDialog::runLoad(QPointer<DesktopApprovalTaskDetailDialog> self)
{
    self->m_loading = true;
    self->m_loadError.reset();
    self->sync();
    // Copied to the coroutine frame, because the callable in m_inputs would be destroyed with the
    // dialog while its task is still suspended.
    const DesktopApprovalAsyncAction load = self->m_inputs.load;
    bool failed = false;
    if (load) {
        try {
            QCoro::Task<void> loading = load();
            co_await std::move(loading);
        } catch (...) {
            // Any exception ends up as the same retryable message; the details are not kept.
            failed = true;
        }
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        self->m_loadError = QStringLiteral("审批详情加载失败，请重试");
    }
    self->m_loading = false;
    self->sync();
    // What the body was given so far may already reach the stored offset; the rest follows the range.
    QTimer::singleShot(0, self, [self] {
        // Ends the restore even where the range is too short: a target of 500 with a maximum of
        // 300 leaves the bar at 300, and user scrolling is reported from then on.
        if (self && !self->m_scrollRestored && self->m_frame->state() == DesktopDetailDialogState::Content) {
            QScrollBar *bar = self->m_frame->contentScrollArea()->verticalScrollBar();
            bar->setValue(std::min(int(std::lround(self->m_inputs.initialScrollOffset)), bar->maximum()));
            self->m_scrollRestored = true;
        }
    });
    // Runs after m_loadError is settled, so a failed load does not start the edit.
    self->attemptEdit();
}

void DesktopApprovalTaskDetailDialog::retry()
{
    // Two sources can fail. A failed load runs the shell's load again, while an error held by the
    // facade is retried by the facade itself.
    if (m_loadError) {
        ignoringFailure(runLoad(this));
    } else {
        ignoringFailure(runRetry(this));
    }
}

// Does not call sync() itself; the view follows the facade's changed signal. The edit is tried
// afterwards because the first load may have ended without a detail.
QCoro::Task<void> DesktopApprovalTaskDetailDialog::runRetry(QPointer<DesktopApprovalTaskDetailDialog> self)
{
    QPointer<DesktopApprovalDetailController> facade = self->m_facade;
    if (facade) {
        QCoro::Task<void> retrying = facade->retry();
        co_await std::move(retrying);
    }
    if (self) {
        self->attemptEdit();
    }
}

// Starts the edit asked for by startEdit, at most once per dialog. The attempt is marked only
// after all conditions hold, so a failed load does not use it up and a successful retry still
// leads to the edit.
void DesktopApprovalTaskDetailDialog::attemptEdit()
{
    DesktopApprovalDetailController *facade = m_facade;
    if (!isOpen() || !m_inputs.startEdit || m_editAttempted || m_loadError || !facade || facade->error() ||
        !facade->detail()) {
        return;
    }
    m_editAttempted = true;
    if (facade->canStartResubmit()) {
        resubmit();
        return;
    }
    m_notice = QStringLiteral("当前流程暂不支持在桌面修改，可先查看业务内容。");
    sync();
}

void DesktopApprovalTaskDetailDialog::resubmit()
{
    ignoringFailure(runResubmit(this));
}

// Reached from the panel, the footer and resubmit(); m_preparingEdit lets only one preparation run
// at a time. Without a callback, or when it returns false, the dialog goes back to its normal
// view.
QCoro::Task<void> DesktopApprovalTaskDetailDialog::runResubmit(QPointer<DesktopApprovalTaskDetailDialog> self)
{
    if (!self || self->m_preparingEdit) {
        co_return;
    }
    self->m_preparingEdit = true;
    self->sync();
    const DesktopApprovalResubmitCallback callback = self->m_inputs.onResubmit;
    bool opened = false;
    std::exception_ptr failure;
    if (callback) {
        try {
            QCoro::Task<bool> preparing = callback();
            opened = co_await std::move(preparing);
        } catch (...) {
            // Held back so that the flag is reset and the footer restored before the exception
            // reaches whoever awaits this task.
            failure = std::current_exception();
        }
    }
    // If the dialog was closed by other means during the wait, there is no view left to restore or
    // close.
    if (self && self->isOpen()) {
        self->m_preparingEdit = false;
        if (opened) {
            self->m_closing = true;
            self->m_route->close();
        } else {
            self->sync();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// An exception from the callback is not caught: it skips the closing and reaches the awaiting
// caller, so the dialog stays open. The local copy of the callback lives until its task has
// finished.
QCoro::Task<void> DesktopApprovalTaskDetailDialog::runComplete(QPointer<DesktopApprovalTaskDetailDialog> self)
{
    if (!self) {
        co_return;
    }
    if (const DesktopApprovalAsyncAction completed = self->m_inputs.onActionCompleted) {
        QCoro::Task<void> completing = completed();
        co_await std::move(completing);
    }
    if (self && self->isOpen()) {
        self->m_closing = true;
        self->m_route->close();
    }
}

void DesktopApprovalTaskDetailDialog::startComment()
{
    // The flag keeps a second press from opening another composer while one is open.
    if (m_commenting || !m_facade) {
        return;
    }
    m_commenting = true;
    ignoringFailure(runComment(this));
}

QCoro::Task<void> DesktopApprovalTaskDetailDialog::runComment(QPointer<DesktopApprovalTaskDetailDialog> self)
{
    QPointer<DesktopApprovalDetailController> facade = self->m_facade;
    // Captures only the controller, not the dialog, so a send does not depend on this widget being
    // alive.
    DesktopApprovalCommentSend send = [facade](QString content, QStringList attachmentIds) {
        return sendTaskCommentThrough(facade, std::move(content), std::move(attachmentIds));
    };
    QCoro::Task<bool> composing =
        DesktopApprovalCommentComposer::show(self, std::move(send), self->m_inputs.files);
    const bool published = co_await std::move(composing);
    if (!self) {
        co_return;
    }
    // Cleared whether or not a comment was published, so the button can open the composer again.
    self->m_commenting = false;
    if (published && self->isOpen()) {
        DesktopToast::showSuccess(self, QStringLiteral("评论已发布"));
    }
}
