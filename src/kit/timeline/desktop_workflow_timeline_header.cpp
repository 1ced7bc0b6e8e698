/*
 * Lays out a title and a formatted time by hand: side by side when the width allows, otherwise
 * with the time below the title. rowAt makes that choice for both heightForWidth and place, so the
 * height reported to the parent layout matches the geometry set on resize.
 */
#include "kit/timeline/desktop_workflow_timeline_header.h"

#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/timeline/desktop_workflow_time.h"

namespace {
constexpr int lineGap = 4;
}

DesktopWorkflowTimelineHeader::DesktopWorkflowTimelineHeader(const QString &title, const QString &time,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_title(new DesktopElidedLabel(title, this))
    , m_time(new DesktopElidedLabel(formatDesktopWorkflowTime(time), this))
{
    setObjectName(QStringLiteral("desktop-workflow-timeline-header"));
    m_title->setObjectName(QStringLiteral("desktop-workflow-title"));
    m_title->setFont(DesktopThemeFonts::font(14, QFont::Bold));
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setFullTextToolTip(true);
    m_time->setObjectName(QStringLiteral("desktop-workflow-time"));
    m_time->setFont(DesktopThemeFonts::font(12));
    m_time->setColor(DesktopPalette::secondaryText);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Blank time text hides the label for good, and the layout then leaves out its line and gap.
    m_time->setVisible(!time.trimmed().isEmpty());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth, and the stacked form
    // could be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool DesktopWorkflowTimelineHeader::showsTime() const
{
    // isHidden reflects the explicit setting above; isVisible would also be false while a parent
    // is not yet shown.
    return !m_time->isHidden();
}

bool DesktopWorkflowTimelineHeader::rowAt(int width) const
{
    // The threshold grows with the text scale, so larger text stacks at widths where normal text
    // still fits in a row.
    return width >= rowThreshold * DesktopThemeFonts::textScaleFactor();
}

bool DesktopWorkflowTimelineHeader::isRowLayout() const
{
    return rowAt(width());
}

QSize DesktopWorkflowTimelineHeader::sizeHint() const
{
    return QSize(rowThreshold, heightForWidth(rowThreshold));
}

QSize DesktopWorkflowTimelineHeader::minimumSizeHint() const
{
    return QSize(60, m_title->sizeHint().height());
}

bool DesktopWorkflowTimelineHeader::hasHeightForWidth() const
{
    return true;
}

int DesktopWorkflowTimelineHeader::heightForWidth(int width) const
{
    const int title = m_title->sizeHint().height();
    if (!showsTime()) {
        return title;
    }
    const int time = m_time->sizeHint().height();
    // With a title 20 high and a time 16 high, a row needs 20 and the stacked form 20 + 4 + 16 =
    // 40.
    return rowAt(width) ? qMax(title, time) : title + lineGap + time;
}

void DesktopWorkflowTimelineHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopWorkflowTimelineHeader::place()
{
    const int titleHeight = m_title->sizeHint().height();
    if (!showsTime()) {
        m_title->setGeometry(0, 0, width(), titleHeight);
        return;
    }
    const int timeHeight = m_time->sizeHint().height();
    if (isRowLayout()) {
        // The time gets at most half the width, so the title keeps some room: at 400 wide, a time
        // asking for 250 gets 200.
        const int timeWidth = qMin(m_time->sizeHint().width(), width() / 2);
        const int rowHeight = qMax(titleHeight, timeHeight);
        m_time->setGeometry(width() - timeWidth, (rowHeight - timeHeight) / 2, timeWidth, timeHeight);
        m_title->setGeometry(0, (rowHeight - titleHeight) / 2, qMax(0, width() - timeWidth - timeGap),
                             titleHeight);
    } else {
        m_title->setGeometry(0, 0, width(), titleHeight);
        m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_time->setGeometry(0, titleHeight + lineGap, width(), timeHeight);
    }
    // Restores right alignment after a stacked pass has set it to the left.
    if (isRowLayout()) {
        m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}
