/*
 * Builds a title, an optional subtitle and a row of action widgets, and hands them to a breakpoint
 * layout as its leading and trailing regions. The layout decides whether the regions stand side by
 * side or stacked, and its mode observer turns the actions' alignment to match. The form page
 * header only wraps such a header in fixed margins.
 */
#include "kit/layout/desktop_section_header.h"

#include "kit/layout/desktop_breakpoint_layout.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QVBoxLayout>

DesktopSectionHeader::DesktopSectionHeader(const QString &title, const QString &subtitle,
                                           const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
    , m_layout(new DesktopBreakpointLayout(this))
{
    setObjectName(QStringLiteral("desktop-section-header"));
    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("desktop-section-heading"));
    auto *headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(8);
    auto *titleView = new DesktopElidedLabel(title, heading);
    titleView->setObjectName(QStringLiteral("desktop-section-title"));
    titleView->setFont(DesktopThemeFonts::font(18, QFont::DemiBold));
    titleView->setColor(DesktopPalette::primaryText);
    headingLayout->addWidget(titleView);
    const QString trimmed = subtitle.trimmed();
    // A subtitle of spaces alone gets no label, so the heading has no empty line or spacing under
    // the title.
    if (!trimmed.isEmpty()) {
        auto *subtitleView = new DesktopElidedLabel(trimmed, heading);
        subtitleView->setObjectName(QStringLiteral("desktop-section-subtitle"));
        subtitleView->setFont(DesktopThemeFonts::font(14));
        subtitleView->setColor(DesktopPalette::secondaryText);
        subtitleView->setMaxLines(2);
        headingLayout->addWidget(subtitleView);
    }
    m_layout->setLeading(heading);
    m_layout->setBreakpoint(560);
    m_layout->setRowGap(16);
    m_layout->setColumnGap(12);
    // Stacked actions start at the heading's left edge; actionsBesideHeading relies on this to
    // tell the two modes apart.
    m_layout->setColumnTrailingAlignment(Qt::AlignLeft);
    // Without actions m_actions stays null, so the observer that uses it is installed only in this
    // branch.
    if (!actions.isEmpty()) {
        auto *actionBox = new QWidget(this);
        actionBox->setObjectName(QStringLiteral("desktop-section-actions"));
        m_actions = new DesktopFlowLayout(actionBox, 8, 8);
        m_actions->setLineAlignment(Qt::AlignRight);
        for (QWidget *action : actions) {
            m_actions->addWidget(action);
        }
        m_layout->setTrailing(actionBox);
        // In a row the actions sit against the right edge; stacked, they line up under the
        // heading.
        m_layout->setModeObserver(
            [this](bool row) { m_actions->setLineAlignment(row ? Qt::AlignRight : Qt::AlignLeft); });
    }
}

// Compares the left edges from the last layout pass: heading at 0 and actions at 400 gives true,
// both at 0 gives false. Without actions there is no trailing widget and the answer is false.
bool DesktopSectionHeader::actionsBesideHeading() const
{
    QWidget *trailing = m_layout->trailing();
    return trailing && trailing->geometry().left() > m_layout->leading()->geometry().left();
}

DesktopFormPageHeader::DesktopFormPageHeader(const QString &title, const QString &subtitle,
                                             const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
    , m_header(new DesktopSectionHeader(title, subtitle, actions, this))
{
    setObjectName(QStringLiteral("desktop-form-page-header"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(m_header);
}
