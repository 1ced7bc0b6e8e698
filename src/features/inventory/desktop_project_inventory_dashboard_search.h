#pragma once

#include "core/net/http_types.h"
#include "core/time/desktop_time_scope.h"
#include "features/inventory/desktop_project_inventory_dashboard_repository.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The dashboard page's filters and paging apart from any widget: the four text inputs, the operation
// type and the time scope as the user edits them, the filters last applied, and the query each search
// sends. Only a search with a page reset applies the inputs; paging and refreshing keep what was
// applied.
class DesktopProjectInventoryDashboardSearch final
{
public:
    // The text inputs by query key, in their order.
    static const QStringList &inputKeys();

    DesktopProjectInventoryDashboardSearch();

    QString input(const QString &key) const;
    void setInput(const QString &key, const QString &text);
    // "", "inbound" or "outbound".
    const QString &operationType() const { return m_operationType; }
    void setOperationType(const QString &code) { m_operationType = code; }
    const DesktopTimeScope &timeScope() const { return m_timeScope; }
    void setTimeScope(DesktopTimeScope scope) { m_timeScope = std::move(scope); }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    const QueryParameters &applied() const { return m_applied; }

    // With a page reset: page 1 and the inputs applied (each text that is not blank, trimmed; the
    // operation when chosen; the scope's range when it has one). Without: the applied filters as they
    // were. The applied filters followed by "pageNum" and "pageSize".
    QueryParameters search(bool resetPage = true);
    // Empty inputs, every operation, the current year; then a search with page reset.
    QueryParameters reset();
    // The page and size stored, then a search without page reset.
    QueryParameters changePage(int page, int pageSize);

    // What a reopened page comes back to: the inputs, the operation type and the time scope of the last
    // search with page reset (a chosen range under "beginDate" and "endDate"), and "pageSize"; the page
    // number is kept beside them.
    QMap<QString, QString> savedFilters() const;
    // The inputs and filters savedFilters() wrote, applied, at the page and size kept (page 1 and size
    // 10 for missing or unusable values, the current year without a time scope).
    void restore(const QMap<QString, QString> &filters, int page);

private:
    QStringList m_inputs;
    QString m_operationType;
    DesktopTimeScope m_timeScope;
    QueryParameters m_applied;
    // The inputs, operation and scope the applied filters were made of.
    QStringList m_appliedInputs;
    QString m_appliedOperationType;
    std::optional<DesktopTimeScope> m_appliedScope;
    int m_page = 1;
    int m_pageSize = 10;
};

// A column of the dashboard's tables: the header, the row key, the width (180 for times, 90 for the
// detail button, else 140).
struct DesktopProjectInventoryDashboardColumn
{
    QString header;
    QString key;
    int width = 140;
};

namespace DesktopProjectInventoryDashboardTexts {

// The project table's eleven data columns, in order (the "详情" column with its "明细" button comes last).
const QList<DesktopProjectInventoryDashboardColumn> &projectColumns();
const QList<DesktopProjectInventoryDashboardColumn> &ledgerColumns();
// The four summary cards: label and key.
const QList<QPair<QString, QString>> &cards();
// A cell: the operation type through its label ("-" when empty, an unknown code itself), any other
// value itself or "—" when empty.
QString cell(const DesktopProjectInventoryDashboardRow &row, const QString &key);
// A card's value: "—" without a result or value.
QString card(const std::optional<DesktopProjectInventoryDashboardResult> &result, const QString &key);
// The ledger dialog's title: the project's name and " - 出入库明细".
QString ledgerTitle(const DesktopProjectInventoryDashboardRow &project);

} // namespace DesktopProjectInventoryDashboardTexts
