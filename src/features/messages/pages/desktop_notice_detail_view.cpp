/*
 * Keeps one content widget in a single layout and swaps it as the message controller's state
 * changes. The controller's signal and the shell both end in refresh, which tests for loading
 * first, then for an approval detail, then falls back to the notice. The show method it picks
 * returns early when the screen already fits; otherwise it calls clear, records the new mode and
 * builds afresh. m_mode, m_content and the two shown members are the record these tests read, so
 * they must change together.
 */
#include "features/messages/pages/desktop_notice_detail_view.h"

#include "core/change_notifier.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/work_notice_card_presentation.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// Returns a label without a parent; the layout it is added to gives it one. Plain text is forced
// so that markup in a notice shows as typed instead of being rendered.
QLabel *selectableText(const QString &text, int size, QFont::Weight weight, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(DesktopThemeFonts::font(size, weight));
    return label;
}

} // namespace

DesktopNoticeDetailView::DesktopNoticeDetailView(DesktopNoticeDetailInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-notice-detail"));
    m_layout->setContentsMargins(16, 8, 8, 0);
    // Without a controller nothing is connected and refresh returns at once, so the view stays
    // empty in its initial Mode::Notice.
    if (m_inputs.messages) {
        connect(m_inputs.messages, &ChangeNotifier::changed, this, &DesktopNoticeDetailView::refresh);
    }
    // The signal tells of later changes only; a notice that is already open needs this first call.
    refresh();
}

void DesktopNoticeDetailView::clear()
{
    // Hidden at once because deleteLater waits for the event loop, and old and new content would
    // share the layout until then. Deletion is put off because clear can run inside a click on a
    // button of this very content, such as the retry.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // With both records emptied, neither the approval nor the notice test can match the content
    // just dropped. The mode is left to the caller to set.
    m_shownDetail = nullptr;
    m_shownNotice.clear();
}

void DesktopNoticeDetailView::refresh()
{
    DesktopMessageController *messages = m_inputs.messages;
    if (!messages) {
        return;
    }
    if (messages->isDetailLoading()) {
        showLoading();
        return;
    }
    DesktopApprovalDetailController *detail = m_inputs.approvalDetail ? m_inputs.approvalDetail() : nullptr;
    // A detail without a panel builder is shown as a plain notice.
    if (detail && m_inputs.buildApprovalPanel) {
        showApproval(detail);
        return;
    }
    showNotice();
}

void DesktopNoticeDetailView::showLoading()
{
    if (m_mode == Mode::Loading && m_content) {
        return;
    }
    clear();
    m_mode = Mode::Loading;
    auto *state = new DesktopStateView;
    state->setObjectName(QStringLiteral("desktop-notice-detail-loading"));
    state->setMessage(QStringLiteral("正在加载通知详情"));
    state->setLoading(true);
    m_content = state;
    m_layout->addWidget(state);
}

// m_shownDetail is a QPointer and turns null when its detail is destroyed, so a new detail that
// happens to get the same address is not taken for the old one.
void DesktopNoticeDetailView::showApproval(DesktopApprovalDetailController *detail)
{
    // The panel follows its detail by itself; it is made again only for another detail.
    if (m_mode == Mode::Approval && m_shownDetail == detail && m_content) {
        return;
    }
    clear();
    m_mode = Mode::Approval;
    m_content = m_inputs.buildApprovalPanel(detail);
    m_shownDetail = detail;
    m_layout->addWidget(m_content);
}

void DesktopNoticeDetailView::showNotice()
{
    DesktopMessageController *messages = m_inputs.messages;
    const std::optional<WorkNoticeItem> &open = messages->openNotice();
    const std::optional<WorkNoticeDetailTarget> &shownTarget = messages->detailTarget();
    const auto *shownMenu = shownTarget ? std::get_if<WorkNoticeMenuDetailTarget>(&*shownTarget) : nullptr;
    // One slot for each thing that can change the content, with an absent one left empty so the
    // slots keep their places. The separator tells them apart: id "7" without an error differs
    // from error "7" without an id. The audit right is included so that the button comes or goes
    // when the right changes.
    const QString signature =
        QStringList{messages->openNoticeId().value_or(QString()), messages->detailError().value_or(QString()),
                    open ? open->title + open->content + open->displayTime() : QString(),
                    shownMenu ? shownMenu->menuKey + shownMenu->memberId : QString(),
                    m_inputs.canAuditWorkers && m_inputs.canAuditWorkers() ? QStringLiteral("1") : QString()}
            .join(QChar(0x1f));
    // Keeping the widget also keeps the reader's scroll position and text selection.
    if (m_mode == Mode::Notice && m_content && signature == m_shownNotice) {
        return;
    }
    clear();
    m_mode = Mode::Notice;
    m_shownNotice = signature;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-notice-detail-scroll"));
    // The body is resized to the viewport, so long text wraps to the pane's width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);

    if (const std::optional<QString> &error = messages->detailError()) {
        auto *notice = new DesktopErrorNotice(*error);
        notice->setObjectName(QStringLiteral("desktop-notice-detail-error"));
        // The id is copied now: a retry reopens the notice this error was shown for, whichever one
        // is open at the click.
        const std::optional<QString> openId = messages->openNoticeId();
        std::function<void(const QString &)> reopen = m_inputs.reopen;
        notice->setOnRetry([reopen, openId] {
            if (reopen && openId) {
                reopen(*openId);
            }
        });
        column->addWidget(notice);
    }
    if (const std::optional<WorkNoticeItem> &notice = messages->openNotice()) {
        const QString title = notice->title.isEmpty() ? notice->typeLabel() : notice->title;
        column->addWidget(
            selectableText(title, 16, QFont::DemiBold, QStringLiteral("desktop-notice-detail-title")));
        QLabel *time = selectableText(notice->displayTime(), 12, QFont::Normal,
                                      QStringLiteral("desktop-notice-detail-time"));
        QPalette grey = time->palette();
        grey.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        time->setPalette(grey);
        column->addWidget(time);
        if (!notice->content.isEmpty()) {
            column->addWidget(selectableText(notice->content, 14, QFont::Normal,
                                             QStringLiteral("desktop-notice-detail-content")));
        }
        QList<DesktopDetailField *> fields;
        for (const WorkNoticeField &field : WorkNoticeCardPresentation::detailFields(*notice)) {
            fields.append(new DesktopDetailField(field.label, field.value));
        }
        // Skipped when there are no fields, which also saves the column's 12 pixel gap.
        if (!fields.isEmpty()) {
            auto *grid = new DesktopDetailFields(fields);
            grid->setObjectName(QStringLiteral("desktop-notice-detail-fields"));
            column->addWidget(grid);
        }
        const std::optional<WorkNoticeDetailTarget> &target = messages->detailTarget();
        const auto *menu = target ? std::get_if<WorkNoticeMenuDetailTarget>(&*target) : nullptr;
        // An unset canAuditWorkers counts as no right. The menu key alone is not enough, since the
        // button needs a member to open.
        if (menu && menu->menuKey == QLatin1String("worker-member-audit") && !menu->memberId.isEmpty() &&
            m_inputs.canAuditWorkers && m_inputs.canAuditWorkers()) {
            auto *audit = new DesktopButton(QStringLiteral("去审核"), DesktopButton::Variant::Filled);
            audit->setObjectName(QStringLiteral("desktop-notice-detail-audit"));
            // Callback and member id are copied because menu points into the controller's target,
            // which may be replaced before the click.
            std::function<void(const QString &)> open = m_inputs.openWorkerNotice;
            const QString memberId = menu->memberId;
            connect(audit, &QAbstractButton::clicked, this, [open, memberId] {
                if (open) {
                    open(memberId);
                }
            });
            column->addWidget(audit, 0, Qt::AlignLeft);
        }
    }
    column->addStretch(1);
    // The scroll area takes ownership of the body, so deleting m_content later removes the whole
    // tree.
    scroll->setWidget(body);
    m_content = scroll;
    m_layout->addWidget(scroll);
}
