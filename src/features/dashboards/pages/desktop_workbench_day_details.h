#pragma once

#include "features/dashboards/desktop_schedule_event.h"
#include "features/dashboards/pages/desktop_workbench_kind.h"
#include "kit/detail/desktop_detail_items_columns.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QLayout>
#include <QtWidgets/QWidget>

// Cards side by side: three in a row from 760 pixels of width, two from 500, else one, 20 apart.
class DesktopWorkbenchCardRowLayout final : public QLayout
{
public:
    explicit DesktopWorkbenchCardRowLayout(QWidget *parent = nullptr);
    ~DesktopWorkbenchCardRowLayout() override;

    static int columnsFor(int width);
    // The columns of the last arrangement.
    int columns() const { return m_columns; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply);

    QList<QLayoutItem *> m_items;
    int m_columns = 1;
};

// The events of one day: a summary card per kind, "当日暂无事项" when there are none, then a section
// per kind the filter keeps, with its table or "暂无" and the kind's title.
class DesktopWorkbenchDayDetails final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchDayDetails)

public:
    DesktopWorkbenchDayDetails(const QList<DesktopScheduleEvent> &events, DesktopWorkbenchKindFilter filter,
                               QWidget *parent = nullptr);

    DesktopWorkbenchCardRowLayout *cardLayout() const { return m_cards; }

    // One line of a kind's table: the event and its place among the kind's events, from 1.
    struct Line
    {
        int position = 0;
        DesktopScheduleEvent event;
    };
    // The columns of a kind's table and its lines.
    static DesktopDetailItemsColumns<Line> columnsOf(int kind);
    static QList<Line> linesOf(int kind, const QList<DesktopScheduleEvent> &events);

private:
    DesktopWorkbenchCardRowLayout *m_cards;
};
