#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

// How a list may be sorted: the whitelist of columns, what an empty column falls back to, and the
// refusal of any other column.
struct DesktopListSortRule
{
    QStringList columns;
    QString defaultColumn;
    QString defaultDirection = QStringLiteral("descending");
    QString unknownColumnText;
    // A click on the column sorted descending drops the sort (column and direction empty) instead
    // of going back to ascending.
    bool cyclesThroughUnsorted = false;
    // A sort change forgets the loaded detail.
    bool clearsDetail = false;
};

// The clicks on the column headers of a list sorted under its rule, whichever page engine shows it:
// the strict check that a column is one of the rule's is made here once, the sort after the click is
// the list's own.
class DesktopListSortClicks
{
public:
    DesktopListSortClicks() = default;
    virtual ~DesktopListSortClicks();
    DesktopListSortClicks(const DesktopListSortClicks &) = delete;
    DesktopListSortClicks &operator=(const DesktopListSortClicks &) = delete;

    // A click on a column's header: the list's sort after the click on the trimmed column. An empty
    // column is no column of the list either: ArgumentError "column" with the rule's text for a
    // column outside the rule, and nothing changes. Nothing at all while the list takes no clicks.
    QCoro::Task<void> toggleSort(QString column);

protected:
    // The rule a click is checked against.
    virtual const DesktopListSortRule &headerSortRule() const = 0;
    // False while a click changes nothing (after dispose, while a delete runs, say).
    virtual bool takesSortClicks() const { return true; }
    // The sort after a click on one of the rule's columns.
    virtual QCoro::Task<void> sortAfterClick(QString column) = 0;
};
