/*
 * Shows an approval's progress, failure, or timeline with comments in a single body widget that is
 * replaced as a whole. Each change signalled by the controller runs sync, which picks one state
 * from the controller's flags, drops the old body and has buildBody make the new one. Because the
 * comment input goes with the old body, its text is carried across in m_draft. The controller is
 * held by a guarded pointer, and button handlers that reach it directly check their own guarded
 * copy, since it may be destroyed before the section.
 */
#include "features/projects/desktop_project_approval_section.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/timeline/desktop_workflow_time.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"
#include "kit/timeline/desktop_workflow_timeline_item.h"
#include "kit/timeline/desktop_workflow_timeline_node.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Names, comments and error texts come from outside. Plain text format keeps QLabel from detecting
// markup in them, so "<b>x</b>" is shown with its tags and not in bold.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QProgressBar *progressBar(const QString &name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    // Equal minimum and maximum of zero make Qt draw a busy indicator without a percentage, as the
    // progress of the load is not known.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

// Chooses icon and badge colour by status. Current and Waiting share an icon and differ by colour
// alone. The switch has no default, which lets a compiler that checks enum switches point at a
// status added later.
DesktopWorkflowTimelineItem::Look lookOf(DesktopWorkflowTimelineNode::Status status, bool last)
{
    DesktopWorkflowTimelineItem::Look look;
    look.last = last;
    switch (status) {
    case DesktopWorkflowTimelineNode::Status::Done:
        look.statusIcon = QStringLiteral("check_circle");
        look.badgeColor = DesktopPalette::success;
        break;
    case DesktopWorkflowTimelineNode::Status::Current:
        look.statusIcon = QStringLiteral("more_horiz");
        look.badgeColor = DesktopPalette::accent;
        break;
    case DesktopWorkflowTimelineNode::Status::Rejected:
        look.statusIcon = QStringLiteral("cancel");
        look.badgeColor = DesktopPalette::error;
        break;
    case DesktopWorkflowTimelineNode::Status::Waiting:
        look.statusIcon = QStringLiteral("more_horiz");
        look.badgeColor = DesktopPalette::placeholder;
        break;
    }
    look.avatarColor = DesktopPalette::accent;
    return look;
}

// A history record as the timeline's step.
DesktopWorkflowTimelineNode nodeOf(const DesktopApprovalWorkflowRecord &record)
{
    DesktopWorkflowTimelineNode node;
    node.title = record.nodeName;
    node.actor = record.personName;
    // Several people arrive in one comma-separated name, so "A,B" is shown as "A、B".
    node.actor.replace(QLatin1Char(','), QStringLiteral("、"));
    node.time = record.time;
    node.comment = record.comment.value_or(QString());
    switch (record.status) {
    case ApprovalStatus::rejected:
        node.status = DesktopWorkflowTimelineNode::Status::Rejected;
        break;
    // The two enums do not match by name: a record that is waiting is the step now being worked
    // on, while an unknown one becomes Waiting.
    case ApprovalStatus::waiting:
        node.status = DesktopWorkflowTimelineNode::Status::Current;
        break;
    case ApprovalStatus::unknown:
        node.status = DesktopWorkflowTimelineNode::Status::Waiting;
        break;
    // A status not listed above counts as done, so a new ApprovalStatus value would show a green
    // check until it is given its own case.
    default:
        node.status = DesktopWorkflowTimelineNode::Status::Done;
        break;
    }
    return node;
}

} // namespace

// The controller may be null. The section then stays in State::Nothing with an empty body and
// connects to no signal.
DesktopProjectApprovalSection::DesktopProjectApprovalSection(DesktopApprovalDetailController *controller,
                                                             std::function<void()> reload, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("desktop-project-approval-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    auto *title = plainLabel(QStringLiteral("流程"), this);
    QFont font = title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);
    // The body has a layout of its own, so that sync can swap it without touching the divider and
    // the title above.
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout);
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopProjectApprovalSection::sync);
    }
    // The controller may already hold a detail or an error before the connection is made, so the
    // first body cannot wait for a signal.
    sync();
}

void DesktopProjectApprovalSection::sync()
{
    // The text must be read before the old body is dropped. When the current body has no input and
    // the old one has been deleted, m_composer is null and m_draft keeps its last text, so a draft
    // survives a spell in HistoryLoading and is back with the next timeline.
    if (m_composer) {
        m_draft = m_composer->text();
    }
    // The first matching test wins. Loading and Failed apply only without a detail, so a reload or
    // its failure leaves a detail already held on screen. The history tests come before the
    // timeline, so a held detail with its history still loading gives HistoryLoading.
    State next = State::Nothing;
    if (m_controller) {
        const bool detail = m_controller->detail().has_value();
        if (m_controller->isLoading() && !detail) {
            next = State::Loading;
        } else if (!detail && m_controller->error()) {
            next = State::Failed;
        } else if (m_controller->isWorkflowHistoryLoading()) {
            next = State::HistoryLoading;
        } else if (m_controller->workflowHistoryError()) {
            next = State::HistoryFailed;
        } else if (detail) {
            next = State::Timeline;
        }
    }
    m_state = next;
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deletion is deferred because the change may stem from a click on a button inside this
        // very body, which must outlive its own handler. Until the event loop deletes it, the old
        // body is still a child of the section, so it is hidden to keep it from showing beside the
        // new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // buildBody reads m_state, so the state has to be set before this call. The widget comes
    // without a parent and gets one when it is added to the layout.
    m_body = buildBody();
    m_bodyLayout->addWidget(m_body);
}

// The branches use m_controller without a check because sync chooses a state other than Nothing
// only when the controller exists. Call it from there, straight after the state is set.
QWidget *DesktopProjectApprovalSection::buildBody()
{
    switch (m_state) {
    case State::Loading:
        return progressBar(QStringLiteral("desktop-project-approval-progress"));
    case State::Failed:
        return buildFailure(m_controller->error().value_or(QString()), m_reload,
                            QStringLiteral("desktop-project-approval-retry"));
    case State::HistoryLoading:
        return progressBar(QStringLiteral("desktop-project-approval-history-progress"));
    case State::HistoryFailed: {
        // The button can be pressed long after this call, so the handler keeps a guarded pointer
        // and does nothing once the controller is gone.
        QPointer<DesktopApprovalDetailController> controller = m_controller;
        return buildFailure(
            m_controller->workflowHistoryError().value_or(QString()),
            [controller] {
                if (controller) {
                    ignoringFailure(controller->retryWorkflowHistory());
                }
            },
            QStringLiteral("desktop-project-approval-history-retry"));
    }
    case State::Timeline:
        return buildTimeline();
    case State::Nothing:
        break;
    }
    // Nothing still yields a widget, so m_body is set after each sync and the caller needs no null
    // case.
    auto *nothing = new QWidget;
    nothing->setObjectName(QStringLiteral("desktop-project-approval-empty"));
    return nothing;
}

// Both failures share this row and the message's object name; the name argument tells their retry
// buttons apart. The retry function is moved into the button and so lives as long as the row.
QWidget *DesktopProjectApprovalSection::buildFailure(const QString &text, std::function<void()> retry,
                                                     const QString &name)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *message = plainLabel(text);
    message->setObjectName(QStringLiteral("desktop-project-approval-error"));
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    message->setPalette(palette);
    layout->addWidget(message, 1);
    auto *button = new DesktopButton(QStringLiteral("重试"), DesktopButton::Variant::Text);
    button->setObjectName(name);
    button->setOnPressed(std::move(retry));
    layout->addWidget(button);
    return box;
}

// Records are turned into nodes first and into widgets second, because an item must know whether
// it is the last one. With three nodes, i = 2 gives 2 + 1 == 3 and marks the end of the line.
QWidget *DesktopProjectApprovalSection::buildTimeline()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-project-approval-timeline"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<DesktopWorkflowTimelineNode> nodes;
    // Keeps its own optional for the length of the loop. Without a detail the loop runs over an
    // empty list, and the timeline has no steps.
    const std::optional<DesktopApprovalDetail> detail = m_controller->detail();
    for (const DesktopApprovalWorkflowRecord &record :
         detail ? detail->records : QList<DesktopApprovalWorkflowRecord>()) {
        nodes.append(nodeOf(record));
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const DesktopWorkflowTimelineNode &node = nodes.at(i);
        auto *content = new QWidget;
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(0, 0, 0, 12);
        contentLayout->addWidget(
            new DesktopWorkflowTimelineHeader(node.title, formatDesktopWorkflowTime(node.time)));
        if (!node.actor.isEmpty()) {
            contentLayout->addWidget(plainLabel(node.actor));
        }
        if (!node.comment.isEmpty()) {
            contentLayout->addWidget(plainLabel(node.comment));
        }
        // The avatar takes the first character of the actor, so "A、B" gives "A". A step without an
        // actor falls back to its title, and if both are empty the letter is empty too.
        const QString letter = node.actor.isEmpty() ? node.title.left(1) : node.actor.left(1);
        layout->addWidget(new DesktopWorkflowTimelineItem(DesktopWorkflowTimelineItem::avatarLetter(letter),
                                                          lookOf(node.status, i + 1 == nodes.size()),
                                                          content));
    }
    // Without an available gateway neither comments nor an input are built.
    if (m_controller->comments().isAvailable()) {
        layout->addWidget(buildComments());
    }
    return box;
}

// Builds the comment list, the gateway's error and the input row. The raw gateway pointer serves
// only while building; the revoke and refresh handlers go back through the guarded controller when
// pressed.
QWidget *DesktopProjectApprovalSection::buildComments()
{
    DesktopApprovalCommentGateway *gateway = &m_controller->comments();
    QPointer<DesktopApprovalDetailController> guarded(m_controller);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("desktop-project-approval-comments"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 12, 0, 0);
    for (const DesktopApprovalComment &comment : gateway->comments()) {
        auto *line = new QWidget;
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        // Author and time form the first line of the label and the content the second. A revoked
        // comment keeps the first line, and a notice stands in for its content.
        lineLayout->addWidget(
            plainLabel(comment.authorName + QStringLiteral("  ") +
                       formatDesktopWorkflowTime(comment.createTime) + QStringLiteral("\n") +
                       (comment.revoked ? QStringLiteral("该评论已撤回") : comment.content)),
            1);
        if (comment.canRevoke && !comment.revoked) {
            auto *revoke = new DesktopButton(QStringLiteral("撤回"), DesktopButton::Variant::Text);
            // The id is copied for the handler, since comment refers to an element of the loop's
            // list and cannot be used after this call.
            const QString id = comment.id;
            // During a submission the button stays in place but gets no handler, so a second
            // request cannot be started from it. The handler comes with the next rebuild that
            // finds the gateway idle.
            if (!gateway->isSubmitting()) {
                revoke->setOnPressed([guarded, id] {
                    if (guarded) {
                        ignoringFailure(guarded->comments().revoke(id));
                    }
                });
            }
            lineLayout->addWidget(revoke);
        }
        layout->addWidget(line);
    }
    if (const std::optional<QString> error = gateway->error()) {
        auto *message = plainLabel(*error);
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::error);
        message->setPalette(palette);
        layout->addWidget(message);
    }
    auto *composer = new QWidget;
    auto *composerLayout = new QHBoxLayout(composer);
    composerLayout->setContentsMargins(0, 0, 0, 0);
    // Each rebuild makes a new input, so it starts from the draft that sync saved. Cursor position
    // and selection are not carried over.
    m_composer = new DesktopTextInput(3);
    m_composer->setObjectName(QStringLiteral("desktop-project-approval-comment-input"));
    m_composer->setText(m_draft);
    composerLayout->addWidget(m_composer, 1);
    auto *refresh = new DesktopButton(QStringLiteral("刷新"), DesktopButton::Variant::Text);
    // As with revoking, a refresh under way leaves the button without a handler until a later
    // rebuild.
    if (!gateway->isLoading()) {
        refresh->setOnPressed([guarded] {
            if (guarded) {
                ignoringFailure(guarded->comments().refresh());
            }
        });
    }
    composerLayout->addWidget(refresh);
    auto *send = new DesktopButton(QStringLiteral("发送"), DesktopButton::Variant::Filled);
    send->setObjectName(QStringLiteral("desktop-project-approval-comment-send"));
    send->setBusy(gateway->isSubmitting());
    // Capturing this needs no guard: the button is a descendant of the section and is destroyed
    // with it. sendComment repeats the submitting check itself, so it does not rely on the busy
    // look to stop a second send.
    send->setOnPressed([this] { sendComment(); });
    composerLayout->addWidget(send);
    layout->addWidget(composer);
    return box;
}

// Sends the trimmed input, so " ok " goes out as "ok" and a text of blanks sends nothing and stays
// in the field.
void DesktopProjectApprovalSection::sendComment()
{
    if (!m_controller || !m_composer) {
        return;
    }
    DesktopApprovalCommentGateway &gateway = m_controller->comments();
    const QString text = m_composer->text().trimmed();
    if (text.isEmpty() || gateway.isSubmitting()) {
        return;
    }
    // Draft and input are both cleared, and before the send. A change signalled during the send
    // runs sync, which copies the input back into m_draft, so text left in the field would turn up
    // again in the rebuilt input.
    m_draft.clear();
    m_composer->setText(QString());
    ignoringFailure(gateway.send({}, text));
}
