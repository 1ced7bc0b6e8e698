/*
 * Builds one titled dashboard section of metric cards and reflows them as the width changes. The
 * constructor creates the title, an empty grid and one card per metric; relayout, run on resize
 * and show, picks the column count and value font size through two static functions and puts the
 * cards into cells. The last count and size are kept, so an event that changes neither moves
 * nothing.
 */
#include "features/dashboards/pages/desktop_dashboard_metric_section.h"

#include "kit/layout/desktop_metric_card.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

DesktopDashboardMetricSection::DesktopDashboardMetricSection(const DesktopDashboardSection &section,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("dashboard-section-") + section.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *title = new QLabel(section.title, this);
    // Keeps markup characters in a title literal instead of letting the label detect rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesktopThemeFonts::font(18, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::slate);
    title->setPalette(palette);
    layout->addWidget(title);
    auto *cards = new QWidget(this);
    if (section.compact) {
        cards->setMaximumWidth(compactMaximumWidth);
    }
    m_grid = new QGridLayout(cards);
    m_grid->setContentsMargins(0, 0, 0, 0);
    const int gap = section.compact ? 30 : 24;
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    // The compact cards keep to the left at their greatest width.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(cards, 1);
    if (section.compact) {
        row->addStretch(0);
    }
    layout->addLayout(row);
    for (const DesktopDashboardMetric &metric : section.metrics) {
        DesktopMetricCard::Options options;
        options.dashboard = true;
        options.gradientColors = desktopDashboardToneColors(metric.tone);
        auto *card = new DesktopMetricCard(options, QString(), metric.label, metric.value, cards);
        card->setObjectName(QStringLiteral("dashboard-metric-") + metric.label);
        m_cards.append(card);
    }
}

int DesktopDashboardMetricSection::cardsPerRow(qreal windowWidth, qreal sectionWidth, qreal textScale,
                                               bool compact)
{
    int columns = 1;
    // Compact limits are exclusive, the others inclusive: at exactly 1200 a compact section gets 2
    // columns and a full one 4.
    if (compact) {
        columns = windowWidth > 1200 ? 3 : windowWidth > 640 ? 2 : 1;
    } else {
        columns = windowWidth >= 1920   ? 6
                  : windowWidth >= 1200 ? 4
                  : windowWidth >= 992  ? 3
                  : windowWidth >= 768  ? 2
                                        : 1;
    }
    if (textScale > 1) {
        const qreal gap = compact ? 30 : 24;
        // The added gap offsets the last card, which has none after it. Full section, 1600 wide,
        // scale 1.5: 1624 / 384 floors to 4, so a 1920 window drops from 6 columns to 4. The lower
        // bound of 1 also protects the division in relayout.
        const int fitting = qBound(1, int(std::floor((sectionWidth + gap) / (240 * textScale + gap))), 6);
        columns = qMin(columns, fitting);
    }
    return columns;
}

int DesktopDashboardMetricSection::valueFontSize(qreal windowWidth)
{
    // Two percent of the window width, held to 26 through 32: 1400 gives 28, and 1600 or more
    // gives 32.
    return qBound(26, int(std::round(windowWidth * 0.02)), 32);
}

void DesktopDashboardMetricSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DesktopDashboardMetricSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void DesktopDashboardMetricSection::relayout()
{
    const qreal windowWidth = window() ? window()->width() : width();
    // Compact cards sit in a capped container, so width beyond the cap must not count as room for
    // columns.
    const qreal sectionWidth = m_section.compact ? qMin<qreal>(width(), compactMaximumWidth) : width();
    const int columns =
        cardsPerRow(windowWidth, sectionWidth, DesktopThemeFonts::textScaleFactor(), m_section.compact);
    const int fontSize = valueFontSize(windowWidth);
    if (columns == m_columns && fontSize == m_fontSize) {
        return;
    }
    m_fontSize = fontSize;
    for (DesktopMetricCard *card : std::as_const(m_cards)) {
        card->setValueFontSize(fontSize);
    }
    if (columns != m_columns) {
        m_columns = columns;
        for (DesktopMetricCard *card : std::as_const(m_cards)) {
            // This only takes the card out of the layout; it stays a child of its container and
            // can be added again.
            m_grid->removeWidget(card);
        }
        // The grid's column count does not shrink, so after going from 4 columns to 2 the old
        // stretches would still reserve width for empty columns.
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            m_grid->setColumnStretch(column, 0);
        }
        for (qsizetype index = 0; index < m_cards.size(); ++index) {
            // Fills row by row: with 4 columns, index 5 lands in row 1, column 1.
            m_grid->addWidget(m_cards.at(index), int(index / columns), int(index % columns));
        }
        for (int column = 0; column < columns; ++column) {
            m_grid->setColumnStretch(column, 1);
        }
    }
}
