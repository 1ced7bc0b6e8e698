#pragma once

#include "features/dashboards/pages/desktop_business_dashboard_sections.h"

#include <QtWidgets/QWidget>

class DesktopMetricCard;
class QGridLayout;
class QLabel;

// One section of the business dashboard: its title over its cards in rows. How many cards stand in a
// row follows the window's width, limited by the text scale; the last row's free cells stay empty.
class DesktopDashboardMetricSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDashboardMetricSection)

public:
    static constexpr int compactMaximumWidth = 924;

    explicit DesktopDashboardMetricSection(const DesktopDashboardSection &section, QWidget *parent = nullptr);

    const DesktopDashboardSection &section() const { return m_section; }
    int columns() const { return m_columns; }
    QList<DesktopMetricCard *> cards() const { return m_cards; }

    // Cards per row: by the window's width (ordinary 6 from 1920, 4 from 1200, 3 from 992, 2 from 768,
    // else 1; compact 3 above 1200, 2 above 640, else 1), and above a text scale of 1 at most as many
    // cards of 240 × scale as the section's width holds with its gaps (24, compact 30), 1 to 6.
    static int cardsPerRow(qreal windowWidth, qreal sectionWidth, qreal textScale, bool compact);
    // 2 % of the window's width, within 26 to 32.
    static int valueFontSize(qreal windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();

    DesktopDashboardSection m_section;
    QGridLayout *m_grid;
    QList<DesktopMetricCard *> m_cards;
    int m_columns = 0;
    int m_fontSize = 0;
};
