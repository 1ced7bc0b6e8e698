/*
 * Shows the approval of one business record below a divider and an optional heading, with a single
 * body widget that is swapped as the approval loads, fails or arrives. Control runs through
 * sync(): the constructor, the setters and the controller's changed signal call it, it derives a
 * state from the controller, and buildBody() turns that state into a widget. The body is rebuilt
 * on each pass, except that a timeline which stays a timeline gets fresh inputs in place. The
 * controller is held weakly, and without one the body stays blank.
 */
#include "features/approvals/pages/desktop_approval_section.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_workflow_timeline.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    // Error texts pass through here too; plain format shows markup in them literally instead of
    // rendering it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QProgressBar *progressBar(const QString &name)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

} // namespace

DesktopApprovalSection::DesktopApprovalSection(DesktopApprovalDetailController *controller,
                                               std::function<void()> reload, const QString &heading,
                                               QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("desktop-approval-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(12);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // The line takes the detail dialogs' divider colour, not the text colour a plain line draws in.
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, DesktopPalette::divider);
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);
    auto *title = plainLabel(heading, this);
    title->setObjectName(QStringLiteral("desktop-approval-section-heading"));
    title->setFont(DesktopThemeFonts::font(16, QFont::DemiBold));
    // A hidden label takes no room in the layout, so an empty heading leaves no gap under the
    // divider.
    title->setVisible(!heading.isEmpty());
    layout->addWidget(title);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout);
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopApprovalSection::sync);
    }
    // Must come after m_bodyLayout is created, since sync() adds the body to it. The controller
    // may already hold a detail, so waiting for its next change could leave the section blank.
    sync();
}

DesktopApprovalWorkflowTimeline *DesktopApprovalSection::timeline() const
{
    return m_timeline.data();
}

// A timeline already on show receives the new services through sync() without being rebuilt.
void DesktopApprovalSection::setComposerServices(DesktopApprovalCommentComposerServices services)
{
    m_composerServices = std::move(services);
    sync();
}

void DesktopApprovalSection::setHistoryRetryLabel(const QString &label)
{
    m_historyRetryLabel = label;
    sync();
}

void DesktopApprovalSection::setNoApprovalText(const QString &text)
{
    m_noApprovalText = text;
    sync();
}

// Once called, the section stays bound to a record: an empty id still counts as set and matches
// only an entry whose trimmed id is empty. The id is compared as given, so it has to come without
// surrounding spaces.
void DesktopApprovalSection::setStandsFor(QString businessId, QString businessKey)
{
    m_businessId = std::move(businessId);
    m_businessKey = std::move(businessKey);
    sync();
}

// Needs a live controller as soon as an id is set; sync() tests m_controller first for that
// reason. With no id set, whatever the controller holds is accepted, while a missing entry counts
// as another record.
bool DesktopApprovalSection::holdsOtherRecord() const
{
    if (!m_businessId) {
        return false;
    }
    const std::optional<ApprovalDetailEntry> &entry = m_controller->currentEntry();
    // The key decides only when both sides have one. For a section set to "42" and "order", an
    // entry with id " 42 " and no key matches, but one with id "42" and key "invoice" does not.
    return !entry || entry->businessId().trimmed() != *m_businessId ||
           (!m_businessKey.isEmpty() && entry->businessKey() && *entry->businessKey() != m_businessKey);
}

void DesktopApprovalSection::sync()
{
    // Nothing remains the result without a controller, for another record's entry when no text is
    // set, and when the controller has neither data, activity nor error.
    State next = State::Nothing;
    if (m_controller && holdsOtherRecord() && !m_noApprovalText.isEmpty()) {
        // The record's own approval is still to be read.
        next = State::Loading;
    } else if (m_controller && !holdsOtherRecord()) {
        const bool detail = m_controller->detail().has_value();
        // The order of these tests is the precedence. A detail already held outranks its own
        // reload or error: with isLoading() true, a detail present and the history idle without
        // error, the result is Timeline, so a reload does not blank the section.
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
    // The timeline stays while it is shown, so its comment rows keep what they expanded and loaded.
    if (next == State::Timeline && m_state == State::Timeline && m_timeline) {
        DesktopApprovalWorkflowTimelineInputs inputs =
            DesktopApprovalWorkflowTimelineInputs::fromFacade(m_controller);
        // fromFacade() gets only the controller, so the section's own services have to be added on
        // this path as well as in buildBody().
        inputs.composerServices = m_composerServices;
        m_timeline->setInputs(std::move(inputs));
        return;
    }
    // Set before buildBody(), which switches on it.
    m_state = next;
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deletion is deferred because this can run inside the press handler of a retry button
        // that belongs to the old body. Hiding it at once keeps it from being painted beside its
        // replacement until the event loop deletes it.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = buildBody();
    m_bodyLayout->addWidget(m_body);
    m_body->show();
}

QWidget *DesktopApprovalSection::buildBody()
{
    // The previous timeline may still be awaiting its deferred deletion, so the pointer would not
    // be null by itself; clearing it keeps timeline() from returning a widget on its way out.
    m_timeline = nullptr;
    switch (m_state) {
    case State::Loading:
        return progressBar(QStringLiteral("desktop-approval-section-progress"));
    case State::Failed:
        // m_reload is copied into the button, so it is still there for the next failure.
        return buildFailure(m_controller->error().value_or(QString()), m_reload,
                            QStringLiteral("desktop-approval-section-retry"), QStringLiteral("重试"));
    case State::HistoryLoading:
        return progressBar(QStringLiteral("desktop-approval-section-history-progress"));
    case State::HistoryFailed: {
        // The callback captures its own weak pointer rather than the section, and a press after
        // the controller is gone does nothing.
        QPointer<DesktopApprovalDetailController> controller = m_controller;
        return buildFailure(
            m_controller->workflowHistoryError().value_or(QString()),
            [controller] {
                if (controller) {
                    ignoringFailure(controller->retryWorkflowHistory());
                }
            },
            QStringLiteral("desktop-approval-section-history-retry"), m_historyRetryLabel);
    }
    case State::Timeline: {
        DesktopApprovalWorkflowTimelineInputs inputs =
            DesktopApprovalWorkflowTimelineInputs::fromFacade(m_controller);
        inputs.composerServices = m_composerServices;
        auto *timeline = new DesktopApprovalWorkflowTimeline(std::move(inputs));
        m_timeline = timeline;
        return timeline;
    }
    case State::Nothing:
        break;
    }
    // Without a controller no approval has been looked up, so the text claiming there is none is
    // held back.
    if (!m_noApprovalText.isEmpty() && m_controller) {
        QLabel *said = plainLabel(m_noApprovalText);
        said->setObjectName(QStringLiteral("desktop-approval-section-empty"));
        QPalette palette = said->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        said->setPalette(palette);
        return said;
    }
    // An empty widget rather than null, because sync() adds and shows the result unconditionally.
    // It shares its object name with the text label above.
    auto *nothing = new QWidget;
    nothing->setObjectName(QStringLiteral("desktop-approval-section-empty"));
    return nothing;
}

// The box is created without a parent; it gets one when sync() adds it to the body layout, and the
// button's callback then lives as long as the box.
QWidget *DesktopApprovalSection::buildFailure(const QString &text, std::function<void()> retry,
                                              const QString &name, const QString &retryLabel)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *message = plainLabel(text);
    message->setObjectName(QStringLiteral("desktop-approval-section-error"));
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::error);
    message->setPalette(palette);
    // The stretch gives the message the spare width, so long errors wrap while the button keeps
    // its place at the end of the row.
    layout->addWidget(message, 1);
    auto *button = new DesktopButton(retryLabel, DesktopButton::Variant::Text);
    button->setObjectName(name);
    button->setOnPressed(std::move(retry));
    layout->addWidget(button);
    return box;
}
