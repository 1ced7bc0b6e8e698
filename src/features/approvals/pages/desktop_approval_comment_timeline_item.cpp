/*
 * Shows one comment as a header line, the author, a text box, action buttons and, on demand, a
 * list of attachments. What must last is held in the item's members, and rebuild() throws the
 * visible body away and makes a new one from them after each change. A press on the attachment
 * button runs through toggleAttachments() to startAttachmentLoad(), which shows the spinner and
 * starts the loadAttachments() coroutine. That coroutine writes either attachments or an error
 * back into the members and rebuilds again. The loading flag keeps a second load from starting
 * while one is under way.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/pages/desktop_approval_attachment_preview.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The format is fixed to plain text because QLabel would otherwise guess, and a comment or file
// name that contains markup would be rendered as rich text. A null parent is allowed when the
// caller puts the label into a layout that adopts it.
QLabel *plainLabel(const QString &text, int size, const QColor &color, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The light box the comment's text stands in.
class ContentBox final : public QWidget
{
public:
    // The layout makes the box the parent of the child, so the child may be passed in without one
    // and is destroyed along with the box.
    explicit ContentBox(QWidget *child, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-approval-comment-box"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesktopPalette::divider, 1));
        painter.setBrush(DesktopPalette::disabledFill);
        // The half-pixel inset puts the 1-pixel pen fully inside the widget. In a 100 by 40 box
        // the outline runs from 0.5 to 99.5 and from 0.5 to 39.5, so its stroke covers 0 to 100
        // and 0 to 40 and no edge is cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

// The outer layout has to exist before rebuild() runs, since rebuild() puts the body into it. The
// PDF loader is settled here once; update() does not replace it.
DesktopApprovalCommentTimelineItem::DesktopApprovalCommentTimelineItem(
    DesktopApprovalComment comment, bool busy, std::function<void()> onRevoke,
    DesktopApprovalAttachmentResolver resolveAttachments,
    std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader, QWidget *parent)
    : QWidget(parent)
    , m_comment(std::move(comment))
    , m_busy(busy)
    , m_onRevoke(std::move(onRevoke))
    , m_resolveAttachments(std::move(resolveAttachments))
    , m_pdfLoader(pdfLoader ? std::move(pdfLoader) : makeDesktopApprovalPdfPreviewLoader())
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-approval-comment-row"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

DesktopApprovalCommentTimelineItem::~DesktopApprovalCommentTimelineItem() = default;

// Replaces the inputs but leaves m_expanded, m_attachmentsLoading, m_attachments and
// m_attachmentsError alone, so an open list stays open. A load already running also goes on,
// because its coroutine holds its own copies of the resolver and the comment id.
void DesktopApprovalCommentTimelineItem::update(DesktopApprovalComment comment, bool busy,
                                                std::function<void()> onRevoke,
                                                DesktopApprovalAttachmentResolver resolveAttachments)
{
    m_comment = std::move(comment);
    m_busy = busy;
    m_onRevoke = std::move(onRevoke);
    m_resolveAttachments = std::move(resolveAttachments);
    rebuild();
}

QString DesktopApprovalCommentTimelineItem::authorLabel(const DesktopApprovalComment &comment)
{
    if (comment.isMine) {
        return QStringLiteral("我");
    }
    // A name of nothing but spaces is trimmed to empty and so counts as missing.
    const QString name = comment.authorName.trimmed();
    return name.isEmpty() ? QStringLiteral("有人") : name;
}

// Builds the whole body from the members. Anything that should survive a rebuild has to be kept in
// a member, because every widget below m_body is replaced.
void DesktopApprovalCommentTimelineItem::rebuild()
{
    // Rebuilds are often started by a button inside the old body, whose press handler is still
    // running, so the body is deleted later and not at once. Until then it remains a child of this
    // row, and hiding it keeps it from showing through the new body.
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QString author = authorLabel(m_comment);
    layout->addWidget(
        new DesktopWorkflowTimelineHeader(author + QStringLiteral(" 添加了评论"), m_comment.createTime));
    layout->addWidget(plainLabel(m_comment.revoked ? author + QStringLiteral("（已撤回）") : author, 13,
                                 DesktopPalette::secondaryText,
                                 QStringLiteral("desktop-approval-comment-author"), m_body));
    QLabel *content = nullptr;
    if (m_comment.revoked) {
        // Created without a parent, as in the other branch; the ContentBox below takes it over.
        content = plainLabel(QStringLiteral("评论已撤回"), 14, DesktopPalette::secondaryText,
                             QStringLiteral("desktop-approval-comment-content"), nullptr);
    } else {
        // Empty text becomes a single space, which leaves the label a line of text to size itself
        // by. Only the text of a comment that still stands can be selected with the mouse.
        content = plainLabel(m_comment.content.isEmpty() ? QStringLiteral(" ") : m_comment.content, 14,
                             DesktopPalette::regularText, QStringLiteral("desktop-approval-comment-content"),
                             nullptr);
        content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    layout->addWidget(new ContentBox(content, m_body));

    auto *actions = new QWidget(m_body);
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(8);
    bool anyAction = false;
    if (!m_comment.revoked && !m_comment.attachmentIds.isEmpty()) {
        auto *toggle = new DesktopButton(QStringLiteral("附件 %1").arg(m_comment.attachmentIds.size()),
                                         DesktopButton::Variant::Text, actions);
        toggle->setObjectName(QStringLiteral("desktop-approval-comment-attachments-toggle"));
        toggle->setIconName(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("attach_file"));
        toggle->setHorizontalPadding(4);
        toggle->setMinimumButtonSize(QSize(0, 28));
        toggle->setOnPressed([this] { toggleAttachments(); });
        // The button follows the same flag that makes toggleAttachments() return early, so the
        // list cannot be collapsed during a load.
        toggle->setActive(!m_attachmentsLoading);
        actionsLayout->addWidget(toggle);
        anyAction = true;
    }
    // The callback alone decides whether the button appears; m_comment.revoked is not consulted
    // here. A caller that wants no button passes an empty callback.
    if (m_onRevoke) {
        auto *revoke = new DesktopButton(QStringLiteral("撤回"), DesktopButton::Variant::Text, actions);
        revoke->setObjectName(QStringLiteral("desktop-approval-comment-revoke"));
        revoke->setHorizontalPadding(4);
        revoke->setMinimumButtonSize(QSize(0, 28));
        // The button gets its own copy of the callback, so a later update() that replaces
        // m_onRevoke does not touch the one being run.
        const std::function<void()> action = m_onRevoke;
        revoke->setOnPressed(action);
        revoke->setActive(!m_busy);
        actionsLayout->addWidget(revoke);
        anyAction = true;
    }
    actionsLayout->addStretch();
    // With no button the empty row stays out of the layout, where it would still add the 6 pixels
    // of spacing.
    if (anyAction) {
        layout->addWidget(actions);
    } else {
        actions->hide();
        actions->deleteLater();
    }
    // m_expanded may still be true from before the comment was revoked or lost its attachments, so
    // both conditions are tested again here.
    if (m_expanded && !m_comment.revoked && !m_comment.attachmentIds.isEmpty()) {
        layout->addWidget(buildAttachmentList());
    }
    layout->addStretch();
    m_layout->addWidget(m_body);
    // A child added to a parent that is already visible starts out hidden, so a rebuild after the
    // row is on screen has to show the new body itself.
    m_body->show();
}

// Returns one of three things, tested in this order: the spinner line, the error line with its
// retry button, or a row for each attachment. Loading comes first because an earlier error stays
// in m_attachmentsError while a retry runs. The list has no parent until rebuild() adds it to the
// body's layout.
QWidget *DesktopApprovalCommentTimelineItem::buildAttachmentList()
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("desktop-approval-comment-attachment-list"));
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (m_attachmentsLoading) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("desktop-approval-comment-attachments-loading"));
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        auto *spinner = new DesktopLoadingSpinner(QStringLiteral("正在加载附件"), false, line);
        spinner->setFixedSize(16, 16);
        lineLayout->addWidget(spinner);
        lineLayout->addWidget(plainLabel(QStringLiteral("正在加载附件"), 13, DesktopPalette::secondaryText,
                                         QStringLiteral("desktop-approval-comment-attachments-loading-text"),
                                         line));
        lineLayout->addStretch();
        layout->addWidget(line);
        return list;
    }
    if (!m_attachmentsError.value_or(QString()).trimmed().isEmpty()) {
        auto *line = new QWidget(list);
        line->setObjectName(QStringLiteral("desktop-approval-comment-attachments-failed"));
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addWidget(plainLabel(QStringLiteral("附件加载失败"), 13, DesktopPalette::error,
                                         QStringLiteral("desktop-approval-comment-attachments-error"), line));
        auto *retry = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text, line);
        retry->setObjectName(QStringLiteral("desktop-approval-comment-attachments-retry"));
        retry->setHorizontalPadding(4);
        retry->setMinimumButtonSize(QSize(0, 28));
        retry->setOnPressed([this] { startAttachmentLoad(); });
        lineLayout->addWidget(retry);
        lineLayout->addStretch();
        layout->addWidget(line);
        return list;
    }
    for (qsizetype index = 0; index < m_attachments.size(); ++index) {
        const DesktopApprovalCommentAttachment &attachment = m_attachments.at(index);
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("desktop-approval-comment-attachment-%1").arg(index));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new DesktopIconView(desktopApprovalAttachmentIconName(attachment), 16,
                                                 DesktopPalette::accent, row));
        const QString name = attachment.name.trimmed();
        // The fallback text counts from 1 while the object name above counts from 0, so an
        // unresolved first attachment is named with 0 and reads "附件 1（信息暂不可用）".
        auto *label = new DesktopElidedLabel(attachment.resolved && !name.isEmpty()
                                                 ? name
                                                 : QStringLiteral("附件 %1（信息暂不可用）").arg(index + 1),
                                             row);
        label->setObjectName(QStringLiteral("desktop-approval-comment-attachment-name"));
        label->setFont(DesktopThemeFonts::font(13));
        label->setColor(DesktopPalette::regularText);
        label->setFullTextToolTip(true);
        rowLayout->addWidget(label, 1);
        auto *preview =
            new DesktopIconButton(QStringLiteral("visibility"), QStringLiteral("预览附件"), 28, 16, row);
        preview->setObjectName(QStringLiteral("desktop-approval-comment-attachment-preview"));
        // An unresolved attachment keeps its button, so the rows line up, but gets no press
        // action.
        if (attachment.resolved) {
            QPointer<DesktopApprovalCommentTimelineItem> self(this);
            // The attachment is captured by value because a later load replaces m_attachments,
            // which would leave a reference into the list dangling.
            preview->setOnPressed([self, attachment] {
                if (self) {
                    ignoringFailure(
                        showDesktopApprovalAttachmentPreview(self, attachment, self->m_pdfLoader));
                }
            });
        }
        rowLayout->addWidget(preview);
        layout->addWidget(row);
    }
    return list;
}

void DesktopApprovalCommentTimelineItem::toggleAttachments()
{
    if (m_attachmentsLoading) {
        return;
    }
    // Collapsing keeps m_attachments, so the next expansion can show them without asking the
    // resolver again.
    if (m_expanded) {
        m_expanded = false;
        rebuild();
        return;
    }
    m_expanded = true;
    // An empty list means nothing usable was loaded yet. A failed load clears the list, so
    // collapsing and expanding again also works as a retry.
    if (m_attachments.isEmpty()) {
        startAttachmentLoad();
        return;
    }
    rebuild();
}

// Reached from the first expansion and from the retry button. The flag is set and the spinner
// built before the coroutine starts, because a QCoro task runs at once up to its first suspension.
// Without a resolver it finishes inside this call, and setting the flag afterwards would leave it
// stuck at true.
void DesktopApprovalCommentTimelineItem::startAttachmentLoad()
{
    if (m_attachmentsLoading) {
        return;
    }
    m_attachmentsLoading = true;
    rebuild();
    ignoringFailure(loadAttachments(QPointer<DesktopApprovalCommentTimelineItem>(this), m_resolveAttachments,
                                    m_comment.id));
}

QCoro::Task<void>
DesktopApprovalCommentTimelineItem::loadAttachments(QPointer<DesktopApprovalCommentTimelineItem> self,
                                                    DesktopApprovalAttachmentResolver resolve,
                                                    QString commentId)
{
    DesktopApprovalCommentAttachmentResult result;
    if (resolve) {
        result = co_await resolve(commentId);
    } else {
        result.message = QStringLiteral("当前详情缺少评论上下文");
    }
    if (!self) {
        co_return;
    }
    self->m_attachmentsLoading = false;
    if (result.succeeded) {
        self->m_attachments = result.attachments;
        self->m_attachmentsError.reset();
    } else {
        // The old list is dropped on failure, so attachments and an error are not held side by
        // side.
        self->m_attachments.clear();
        self->m_attachmentsError = result.message.value_or(QString());
    }
    self->rebuild();
}
