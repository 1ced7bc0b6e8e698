/*
 * Switches a panel and a list between a row and a column as the widget's width crosses a limit.
 * Each resize goes through place(), which touches the layout only when the arrangement really
 * changes.
 */
#include "kit/list/desktop_list_side_layout.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>

// The panel's width is noted here, before place() can lift its limits: its maximum width if one
// was set, else its size hint.
DesktopListSideLayout::DesktopListSideLayout(QWidget *panel, QWidget *list, Options options, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_options(options)
    , m_panelWidth(panel->maximumWidth() < QWIDGETSIZE_MAX ? panel->maximumWidth()
                                                           : panel->sizeHint().width())
{
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(m_options.margins);
    m_layout->setSpacing(m_options.gap);
    m_layout->addWidget(panel);
    m_layout->addWidget(list, 1);
}

void DesktopListSideLayout::resizeEvent(QResizeEvent *event)
{
    place(event->size().width());
    QWidget::resizeEvent(event);
}

void DesktopListSideLayout::place(int width)
{
    // With a limit of 900, a width of 899 puts the panel above and 900 puts it beside; a limit of
    // 0 never puts it above.
    const bool above = m_options.besideFrom > 0 && width < m_options.besideFrom;
    if (above == m_above) {
        return;
    }
    m_above = above;
    if (above) {
        m_panel->setMinimumWidth(0);
        m_panel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_panel->setFixedHeight(m_options.heightAbove);
        // Above the list the panel stands in the page's padding on every side.
        m_layout->setContentsMargins(m_options.margins.left(), m_options.margins.top(),
                                     m_options.margins.left(), m_options.margins.bottom());
        m_layout->setDirection(QBoxLayout::TopToBottom);
    } else {
        // A fixed height sets both minimum and maximum, so both are released before the width is
        // fixed again.
        m_panel->setMinimumHeight(0);
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_panel->setFixedWidth(m_panelWidth);
        m_layout->setContentsMargins(m_options.margins);
        m_layout->setDirection(QBoxLayout::LeftToRight);
    }
}
