/*
 * Merges the records of an approval flow with its comments into one column ordered by time, and
 * lets the user write, revoke and reload comments. fromFacade() turns the controller's state into
 * plain inputs and guarded callbacks; setInputs() replaces them as a whole and rebuilds the
 * column. rebuild() sorts the entries, builds a widget for each and carries the rows of comments
 * still shown over by comment id. The actions run as coroutines that hold the controller or the
 * timeline through a QPointer, since either may be destroyed during a wait.
 */
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"

#include "core/async/ignoring_failure.h"
#include "core/time/service_date_time.h"
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/timeline/desktop_workflow_copy_icon.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"
#include "kit/timeline/desktop_workflow_timeline_item.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// The timeline's own colours beyond the form palette.
constexpr QColor commentBadge = desktopArgb(0xFF1677FF);
constexpr QColor doneBadge = desktopArgb(0xFF21C45D);
// Used for the rejected status, whose avatar takes the error colour instead.
constexpr QColor returnedBadge = desktopArgb(0xFFF59E0B);
constexpr QColor commentAvatar = desktopArgb(0xFF64748B);
constexpr QColor resubmitStart = desktopArgb(0xFF13C2C2);
constexpr QColor resubmitEnd = desktopArgb(0xFF36CFC9);

// The failure text of the four calls below when the controller has been destroyed before they
// start.
const QString timelineNoCommentContext = QStringLiteral("当前详情缺少评论上下文");

// The label has no parent until the caller adds it to a layout, which gives it one.
QLabel *timelineLabel(const QString &text, int size, const QColor &color, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Names and comments are user text, so they are shown literally and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Text of nothing but spaces counts as absent. A true result also means the optional may be
// dereferenced.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// The first character as a reader sees it (a letter with its marks, an emoji with its joiners).
QString firstCharacter(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary the finder returns -1, and the first UTF-16 unit is used instead.
    return end > 0 ? text.left(end) : text.left(1);
}

// Trims before taking the first character, so leading spaces never become the letter. A blank name
// gives "待".
QString avatarText(const QString &name)
{
    const QString first = firstCharacter(name.trimmed());
    return first.isEmpty() ? QStringLiteral("待") : first;
}

QLinearGradient gradientOf(const QColor &from, const QColor &to)
{
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The status picks the icon, the badge colour and the avatar colour, and the position may then add
// a gradient. Skipped and delegated steps look the same as approved ones. The switch has no
// default, so a new status needs its own case or it keeps the initial values of Look.
DesktopWorkflowTimelineItem::Look recordLook(ApprovalStatus status, bool application, bool last)
{
    DesktopWorkflowTimelineItem::Look look;
    look.last = last;
    switch (status) {
    case ApprovalStatus::initiated:
    case ApprovalStatus::approved:
    case ApprovalStatus::copy:
    case ApprovalStatus::skipped:
    case ApprovalStatus::delegate:
        look.statusIcon = QStringLiteral("check");
        look.badgeColor = doneBadge;
        look.avatarColor = DesktopPalette::accent;
        break;
    case ApprovalStatus::waiting:
        look.statusIcon = QStringLiteral("schedule");
        look.badgeColor = DesktopPalette::accent;
        look.avatarColor = DesktopPalette::secondaryText;
        break;
    case ApprovalStatus::rejected:
        look.statusIcon = QStringLiteral("replay");
        look.badgeColor = returnedBadge;
        look.avatarColor = DesktopPalette::error;
        break;
    case ApprovalStatus::unknown:
        look.statusIcon = QStringLiteral("more_horiz");
        look.badgeColor = DesktopPalette::secondaryText;
        look.avatarColor = DesktopPalette::secondaryText;
        break;
    }
    // The first record takes this gradient whatever its status. An initiated record at index 0
    // therefore gets accent to success, and one at index 3 gets the resubmit colours.
    if (application) {
        look.avatarGradient = gradientOf(DesktopPalette::accent, DesktopPalette::success);
    } else if (status == ApprovalStatus::initiated) {
        // A later start of the same flow: the record was resubmitted.
        look.avatarGradient = gradientOf(resubmitStart, resubmitEnd);
    }
    return look;
}

// The copy status is tested first, so a copy record shows the icon even when it is the
// application. Otherwise the application shows "发" and other records show the first character of
// the person's name.
QWidget *recordAvatar(const DesktopApprovalWorkflowRecord &record, bool application)
{
    if (record.status == ApprovalStatus::copy) {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DesktopWorkflowCopyIcon(box), 0, Qt::AlignCenter);
        return box;
    }
    return DesktopWorkflowTimelineItem::avatarLetter(application ? QStringLiteral("发")
                                                                 : avatarText(record.personName));
}

// The pointer is taken by value, so it lives in the coroutine's frame and not in the callback that
// started it. The controller is not touched again after the wait, so it may go away meanwhile
// without this function reading it.
QCoro::Task<DesktopApprovalCommentResult> refreshThrough(QPointer<DesktopApprovalDetailController> facade)
{
    if (!facade) {
        co_return DesktopApprovalCommentResult::failed(timelineNoCommentContext);
    }
    QCoro::Task<DesktopApprovalCommentResult> refreshed = facade->comments().refresh();
    const DesktopApprovalCommentResult result = co_await std::move(refreshed);
    co_return result;
}

QCoro::Task<DesktopApprovalCommentResult>
sendTimelineCommentThrough(QPointer<DesktopApprovalDetailController> facade, QString content,
                           QStringList attachmentIds)
{
    if (!facade) {
        co_return DesktopApprovalCommentResult::failed(timelineNoCommentContext);
    }
    // The gateway takes the attachments first and the text second, the reverse of this function's
    // own parameters.
    QCoro::Task<DesktopApprovalCommentResult> sent =
        facade->comments().send(std::move(attachmentIds), std::move(content));
    const DesktopApprovalCommentResult result = co_await std::move(sent);
    co_return result;
}

QCoro::Task<DesktopApprovalCommentResult> revokeThrough(QPointer<DesktopApprovalDetailController> facade,
                                                        QString commentId)
{
    if (!facade) {
        co_return DesktopApprovalCommentResult::failed(timelineNoCommentContext);
    }
    QCoro::Task<DesktopApprovalCommentResult> revoked = facade->comments().revoke(std::move(commentId));
    const DesktopApprovalCommentResult result = co_await std::move(revoked);
    co_return result;
}

QCoro::Task<DesktopApprovalCommentAttachmentResult>
resolveThrough(QPointer<DesktopApprovalDetailController> facade, QString commentId)
{
    if (!facade) {
        // Filled by position: no success, no attachments, then the error text.
        co_return DesktopApprovalCommentAttachmentResult{false, {}, timelineNoCommentContext};
    }
    QCoro::Task<DesktopApprovalCommentAttachmentResult> resolved =
        facade->comments().resolveAttachments(std::move(commentId));
    const DesktopApprovalCommentAttachmentResult result = co_await std::move(resolved);
    co_return result;
}

} // namespace

// Comments take part only when all three callbacks are set; with one missing, the timeline shows
// the records alone. The retry callback is not required, and buildErrorRow() leaves out its button
// when it is empty.
bool DesktopApprovalWorkflowTimelineInputs::commentsEnabled() const
{
    return onSendComment && onRevokeComment && onResolveAttachments;
}

// Each early return leaves valid inputs with less in them. Without a controller only showComposer
// is set, and without an available gateway the records are there but the callbacks stay empty,
// which makes commentsEnabled() false.
DesktopApprovalWorkflowTimelineInputs
DesktopApprovalWorkflowTimelineInputs::fromFacade(DesktopApprovalDetailController *facade, bool showComposer)
{
    DesktopApprovalWorkflowTimelineInputs inputs;
    inputs.showComposer = showComposer;
    if (!facade) {
        return inputs;
    }
    // Without a loaded detail the record list stays empty, while the comments below are still
    // read.
    if (const std::optional<DesktopApprovalDetail> detail = facade->detail()) {
        inputs.records = detail->records;
    }
    DesktopApprovalCommentGateway &gateway = facade->comments();
    if (!gateway.isAvailable()) {
        return inputs;
    }
    inputs.comments = gateway.comments();
    inputs.commentsLoading = gateway.isLoading();
    inputs.commentSubmitting = gateway.isSubmitting();
    inputs.commentsError = gateway.error();
    // The callbacks are copied into widgets and coroutines that may outlive the controller, so
    // they hold this guarded pointer and not the raw one.
    QPointer<DesktopApprovalDetailController> guarded(facade);
    inputs.onRetryComments = [guarded] { ignoringFailure(refreshThrough(guarded)); };
    inputs.onSendComment = [guarded](QString content, QStringList attachmentIds) {
        return sendTimelineCommentThrough(guarded, std::move(content), std::move(attachmentIds));
    };
    inputs.onRevokeComment = [guarded](QString commentId) {
        return revokeThrough(guarded, std::move(commentId));
    };
    inputs.onResolveAttachments = [guarded](QString commentId) {
        return resolveThrough(guarded, std::move(commentId));
    };
    return inputs;
}

DesktopApprovalWorkflowTimeline::DesktopApprovalWorkflowTimeline(DesktopApprovalWorkflowTimelineInputs inputs,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("desktop-approval-workflow-timeline"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    rebuild();
}

DesktopApprovalWorkflowTimeline::~DesktopApprovalWorkflowTimeline() = default;

// The new inputs replace the old ones completely, so a field the caller leaves out falls back to
// its default and is not kept from before.
void DesktopApprovalWorkflowTimeline::setInputs(DesktopApprovalWorkflowTimelineInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Gives no time for blank or unreadable text; orderedEntries() puts such entries after the timed
// ones.
std::optional<QDateTime> DesktopApprovalWorkflowTimeline::entryTime(const QString &text)
{
    const QDateTime time = readServiceDateTime(text.trimmed());
    if (!time.isValid()) {
        return std::nullopt;
    }
    return time;
}

// Numbers records and comments in one range, comments after records. With 2 records and 3
// comments, the records have indexes 0 and 1 and the comments 2 to 4. rebuild() relies on this to
// find the source of an entry again after sorting.
QList<DesktopApprovalTimelineEntry>
DesktopApprovalWorkflowTimeline::orderedEntries(const QList<DesktopApprovalWorkflowRecord> &records,
                                                const QList<DesktopApprovalComment> &comments,
                                                bool commentsEnabled)
{
    struct Timed
    {
        DesktopApprovalTimelineEntry entry;
        std::optional<QDateTime> time;
    };
    QList<Timed> timed;
    for (qsizetype index = 0; index < records.size(); ++index) {
        // A record's key is its place in the list, as in "record:0", while a comment's key uses
        // its id.
        timed.append(
            {{DesktopApprovalTimelineEntry::Kind::record, index, QStringLiteral("record:%1").arg(index)},
             entryTime(records.at(index).time)});
    }
    if (commentsEnabled) {
        for (qsizetype position = 0; position < comments.size(); ++position) {
            const DesktopApprovalComment &comment = comments.at(position);
            timed.append({{DesktopApprovalTimelineEntry::Kind::comment, records.size() + position,
                           QStringLiteral("comment:") + comment.id},
                          entryTime(comment.createTime)});
        }
    }
    // Entries with a time come first, in ascending order, and those without one follow by index.
    // Equal times compare as equal, so the stable sort keeps records before comments. For example,
    // records at 10:00 and blank with comments at 09:00 and 10:00 give comment 09:00, record
    // 10:00, comment 10:00, blank record.
    std::stable_sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) {
        if (a.time && b.time) {
            return *a.time < *b.time;
        }
        if (a.time || b.time) {
            return a.time.has_value();
        }
        return a.entry.index < b.entry.index;
    });
    QList<DesktopApprovalTimelineEntry> entries;
    entries.reserve(timed.size());
    for (const Timed &item : timed) {
        entries.append(item.entry);
    }
    return entries;
}

// Null when the id has no row or the row has been destroyed.
DesktopApprovalCommentTimelineItem *
DesktopApprovalWorkflowTimeline::commentRow(const QString &commentId) const
{
    return m_rows.value(commentId).data();
}

// Leaves the layout and the screen at once, so the old part takes no room beside the new ones,
// although its deletion waits.
void DesktopApprovalWorkflowTimeline::retire(QWidget *widget)
{
    if (!widget) {
        return;
    }
    m_layout->removeWidget(widget);
    widget->hide();
    // Later: the press that led here may still be running inside this widget.
    widget->deleteLater();
}

// The order of steps matters: rows worth keeping leave their old entries, the old parts are
// retired, new parts are built around the kept rows, and only then is the layout filled. Retiring
// first would let the kept rows be deleted along with their entries.
void DesktopApprovalWorkflowTimeline::rebuild()
{
    const bool enabled = m_inputs.commentsEnabled();
    // The rows of comments still shown move into the new entries; the others go with their entries.
    QHash<QString, QPointer<DesktopApprovalCommentTimelineItem>> kept;
    // With comments disabled nothing is kept, so existing rows go with their old entries.
    if (enabled) {
        for (const DesktopApprovalComment &comment : m_inputs.comments) {
            if (DesktopApprovalCommentTimelineItem *row = m_rows.value(comment.id).data()) {
                // Held hidden by the timeline itself until its new entry takes it.
                row->hide();
                // Changing the parent takes the row out of its old entry, whose deletion would
                // otherwise delete the row as its child.
                row->setParent(this);
                kept.insert(comment.id, row);
            }
        }
    }
    // A part already destroyed elsewhere reads as null, which retire() ignores.
    for (const QPointer<QWidget> &part : std::as_const(m_parts)) {
        retire(part.data());
    }
    m_parts.clear();
    // Must be set before the entries are built, because buildCommentEntry() looks here to decide
    // between updating a row and making a new one.
    m_rows = kept;
    m_shownKeys.clear();

    // Only a first load shows the bar. A reload that still has comments keeps them on screen.
    m_loadingView = enabled && m_inputs.commentsLoading && m_inputs.comments.isEmpty();
    if (m_loadingView) {
        for (qsizetype index = 0; index < m_inputs.records.size(); ++index) {
            // No record is marked last here, because the progress bar follows them.
            m_parts.append(buildRecordEntry(m_inputs.records.at(index), index, false));
            m_shownKeys.append(QStringLiteral("record:%1").arg(index));
        }
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("desktop-approval-timeline-progress"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_parts.append(bar);
    } else {
        // The error stands above the entries and does not replace them, so the records and any
        // comments already loaded stay readable.
        if (enabled && hasText(m_inputs.commentsError)) {
            m_parts.append(buildErrorRow());
        }
        const QList<DesktopApprovalTimelineEntry> entries =
            orderedEntries(m_inputs.records, m_inputs.comments, enabled);
        for (qsizetype position = 0; position < entries.size(); ++position) {
            const DesktopApprovalTimelineEntry &entry = entries.at(position);
            const bool last = position + 1 == entries.size();
            if (entry.kind == DesktopApprovalTimelineEntry::Kind::record) {
                m_parts.append(buildRecordEntry(m_inputs.records.at(entry.index), entry.index, last));
            } else {
                // Takes the record count off to get back to the comment list: with 2 records,
                // entry index 3 is comment 1.
                m_parts.append(
                    buildCommentEntry(m_inputs.comments.at(entry.index - m_inputs.records.size()), last));
            }
            m_shownKeys.append(entry.key);
        }
        if (entries.isEmpty()) {
            auto *empty = timelineLabel(QStringLiteral("暂无流程记录"), 13, DesktopPalette::secondaryText,
                                        QStringLiteral("desktop-approval-timeline-empty"));
            empty->setContentsMargins(0, 4, 0, 12);
            m_parts.append(empty);
        }
        if (enabled && m_inputs.showComposer) {
            m_parts.append(buildComposerButton());
        }
    }
    // Rows of comments no longer shown.
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        // A row whose parent is still the timeline was not taken by an entry. Deleting it also
        // clears its QPointer in m_rows.
        if (it.value() && it.value()->parentWidget() == this) {
            delete it.value().data();
        }
    }
    // Shown at once: a shown layout would show what it is given only on a later turn of the loop.
    for (const QPointer<QWidget> &part : std::as_const(m_parts)) {
        // The order in m_parts is the order on screen: the error, the entries or the empty text,
        // then the composer button.
        m_layout->addWidget(part.data());
        part->show();
    }
}

// The index is the record's place in the input list, not its position after sorting. Index 0 is
// treated as the application even if an earlier comment stands above it.
QWidget *DesktopApprovalWorkflowTimeline::buildRecordEntry(const DesktopApprovalWorkflowRecord &record,
                                                           qsizetype index, bool last)
{
    const bool application = index == 0;
    const ApprovalStatus status = record.status;
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QString node = record.nodeName.trimmed();
    const QString title =
        application ? QStringLiteral("发起申请") : (node.isEmpty() ? QStringLiteral("审批节点") : node);
    layout->addWidget(new DesktopWorkflowTimelineHeader(title, record.time));

    QString person = record.personName.trimmed();
    // Several people arrive joined by commas, so "A,B" is shown as "A、B".
    person.replace(QLatin1Char(','), QStringLiteral("、"));
    QString line = person.isEmpty() ? QStringLiteral("待处理") : person;
    // An initiated record shows the person alone. An approved one has a fixed wording in place of
    // its own label, so "A,B" becomes "A、B（已同意）"; other statuses use their trimmed label, and a
    // blank label adds no brackets.
    if (status != ApprovalStatus::initiated) {
        const QString statusText =
            status == ApprovalStatus::approved ? QStringLiteral("已同意") : record.statusLabel.trimmed();
        if (!statusText.isEmpty()) {
            line += QStringLiteral("（") + statusText + QStringLiteral("）");
        }
    }
    layout->addWidget(timelineLabel(line, 13, DesktopPalette::secondaryText,
                                    QStringLiteral("desktop-approval-record-person")));
    if (hasText(record.comment)) {
        // The text of an initiated or copy record is a note on the flow and not an opinion, so it
        // gets another prefix and the quieter colour.
        const bool explanation = status == ApprovalStatus::initiated || status == ApprovalStatus::copy;
        const QString text = (explanation ? QStringLiteral("流程说明") : QStringLiteral("审批意见")) +
                             QStringLiteral("：") + *record.comment;
        layout->addWidget(
            timelineLabel(text, 13, explanation ? DesktopPalette::secondaryText : DesktopPalette::regularText,
                          QStringLiteral("desktop-approval-record-comment")));
    }
    if (hasText(record.runDuration)) {
        layout->addWidget(timelineLabel(QStringLiteral("耗时：") + *record.runDuration, 12,
                                        DesktopPalette::secondaryText,
                                        QStringLiteral("desktop-approval-record-duration")));
    }
    // The entry is at least as tall as its avatar column; the lines stay at the top.
    layout->addStretch();
    auto *item = new DesktopWorkflowTimelineItem(recordAvatar(record, application),
                                                 recordLook(status, application, last), content, this);
    // Named by the list index, so the name does not change when comments shift the entry's
    // position.
    item->setObjectName(QStringLiteral("desktop-approval-timeline-record-%1").arg(index));
    return item;
}

// Updates the comment's existing row or makes a new one, then wraps it in a new timeline item. The
// row outlives a rebuild, but the item around it does not.
QWidget *DesktopApprovalWorkflowTimeline::buildCommentEntry(const DesktopApprovalComment &comment, bool last)
{
    std::function<void()> onRevoke;
    // Without the right to revoke, after a revocation or without a callback, onRevoke stays empty
    // and is passed to the row that way.
    if (comment.canRevoke && !comment.revoked && m_inputs.onRevokeComment) {
        QPointer<DesktopApprovalWorkflowTimeline> self(this);
        // The comment and the callback are copied because setInputs() may replace m_inputs before
        // the user presses revoke.
        const DesktopApprovalComment shown = comment;
        const DesktopApprovalCommentRevoke revokeComment = m_inputs.onRevokeComment;
        onRevoke = [self, shown, revokeComment] {
            if (self) {
                ignoringFailure(revoke(self, shown, revokeComment));
            }
        };
    }
    DesktopApprovalCommentTimelineItem *row = m_rows.value(comment.id).data();
    if (row) {
        row->update(comment, m_inputs.commentSubmitting, onRevoke, m_inputs.onResolveAttachments);
    } else {
        row = new DesktopApprovalCommentTimelineItem(comment, m_inputs.commentSubmitting, onRevoke,
                                                     m_inputs.onResolveAttachments, {}, this);
        // Registered so that the next rebuild and commentRow() can find it by id.
        m_rows.insert(comment.id, row);
    }
    DesktopWorkflowTimelineItem::Look look;
    look.statusIcon = QStringLiteral("chat_bubble");
    look.badgeColor = commentBadge;
    look.avatarColor = commentAvatar;
    look.last = last;
    // An own comment has "我" as its avatar letter; others use the first character of the author's
    // name.
    const QString name = comment.isMine ? QStringLiteral("我") : comment.authorName;
    auto *item = new DesktopWorkflowTimelineItem(DesktopWorkflowTimelineItem::avatarLetter(avatarText(name)),
                                                 look, row, this);
    item->setObjectName(QStringLiteral("desktop-approval-timeline-comment-") + comment.id);
    // Undoes the hide() in rebuild(): a widget hidden explicitly stays hidden when its parent is
    // shown.
    row->show();
    return item;
}

QWidget *DesktopApprovalWorkflowTimeline::buildErrorRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("desktop-approval-timeline-comments-error"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(6);
    layout->addWidget(new DesktopIconView(QStringLiteral("error_outline"), 16, DesktopPalette::error, row), 0,
                      Qt::AlignTop);
    // The stretch of 1 gives the message the remaining width, so a long error wraps beside the
    // icon and the retry button.
    layout->addWidget(
        timelineLabel(QStringLiteral("评论加载失败：") + m_inputs.commentsError.value_or(QString()), 13,
                      DesktopPalette::error, QStringLiteral("desktop-approval-timeline-comments-error-text")),
        1);
    if (m_inputs.onRetryComments) {
        auto *retry = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text, row);
        retry->setObjectName(QStringLiteral("desktop-approval-timeline-comments-retry"));
        retry->setHorizontalPadding(4);
        retry->setMinimumButtonSize(QSize(0, 24));
        retry->setOnPressed(m_inputs.onRetryComments);
        layout->addWidget(retry, 0, Qt::AlignTop);
    }
    return row;
}

QWidget *DesktopApprovalWorkflowTimeline::buildComposerButton()
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    auto *button = new DesktopButton(QStringLiteral("发表评论"), DesktopButton::Variant::Outlined, box);
    button->setObjectName(QStringLiteral("desktop-approval-timeline-compose"));
    button->setIconName(QStringLiteral("add_comment"), 16);
    // The press may come after the timeline has gone or its inputs have changed, so the closure
    // holds a guarded pointer and its own copies of the callback and the services.
    QPointer<DesktopApprovalWorkflowTimeline> self(this);
    const DesktopApprovalCommentSend send = m_inputs.onSendComment;
    const DesktopApprovalCommentComposerServices services = m_inputs.composerServices;
    button->setOnPressed([self, send, services] {
        if (self) {
            ignoringFailure(compose(self, send, services));
        }
    });
    // Inactive while a comment is being submitted; the rebuild for the next inputs sets it again.
    button->setActive(!m_inputs.commentSubmitting);
    layout->addWidget(button);
    layout->addStretch();
    return box;
}

// The parameters are values held in the coroutine's frame, so they stay valid when a rebuild
// deletes the button and its closure while the composer is open.
QCoro::Task<void> DesktopApprovalWorkflowTimeline::compose(QPointer<DesktopApprovalWorkflowTimeline> self,
                                                           DesktopApprovalCommentSend send,
                                                           DesktopApprovalCommentComposerServices services)
{
    QCoro::Task<bool> shown =
        DesktopApprovalCommentComposer::show(self, std::move(send), std::move(services));
    const bool published = co_await std::move(shown);
    // The composer can stay open for a long time, so the timeline is checked again afterwards. The
    // toast appears only if a comment was published and the timeline still exists and is visible.
    if (published && self && self->isVisible()) {
        DesktopToast::showSuccess(self, QStringLiteral("评论已发布"));
    }
}

// The last parameter hides the method of the same name, so inside the body "revoke" means the
// callback. It is handed to the confirmation, whose answer says whether the comment was revoked.
QCoro::Task<void> DesktopApprovalWorkflowTimeline::revoke(QPointer<DesktopApprovalWorkflowTimeline> self,
                                                          DesktopApprovalComment comment,
                                                          DesktopApprovalCommentRevoke revoke)
{
    QCoro::Task<bool> shown =
        DesktopApprovalCommentComposer::confirmRevoke(self, std::move(comment), std::move(revoke));
    const bool revoked = co_await std::move(shown);
    // A cancelled or failed revocation shows no toast here, nor does a timeline that was destroyed
    // or hidden during the wait.
    if (revoked && self && self->isVisible()) {
        DesktopToast::showSuccess(self, QStringLiteral("评论已撤回"));
    }
}
