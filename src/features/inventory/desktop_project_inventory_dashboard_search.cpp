/*
 * Holds the dashboard's filter state and supplies the texts its tables and cards show. Edits
 * change the input fields alone; search(true) copies them into the applied snapshot and builds
 * m_applied, which later paging reuses. savedFilters() writes that snapshot to a map and restore()
 * reads such a map back, running search(true) itself so that the restored filters count as
 * applied. The functions in the Texts namespace keep no filter state and work from the row or
 * result they are given.
 */
#include "features/inventory/desktop_project_inventory_dashboard_search.h"

#include "core/dict/desktop_dictionary_labels.h"

#include <algorithm>

const QStringList &DesktopProjectInventoryDashboardSearch::inputKeys()
{
    // A key's position here is also its index in m_inputs and m_appliedInputs, so those lists must
    // keep the same length and order as this one.
    static const QStringList keys{QStringLiteral("projectName"), QStringLiteral("clientName"),
                                  QStringLiteral("projectManagerName"), QStringLiteral("materialName")};
    return keys;
}

// The input list starts with one empty text per key, which makes every index from inputKeys()
// valid at once. m_appliedScope stays unset until the first search with a page reset.
DesktopProjectInventoryDashboardSearch::DesktopProjectInventoryDashboardSearch()
    : m_inputs(inputKeys().size())
    , m_timeScope(DesktopTimeScope::current())
{}

QString DesktopProjectInventoryDashboardSearch::input(const QString &key) const
{
    const qsizetype index = inputKeys().indexOf(key);
    // An unknown key reads as empty text, and setInput() ignores it.
    return index < 0 ? QString() : m_inputs.at(index);
}

void DesktopProjectInventoryDashboardSearch::setInput(const QString &key, const QString &text)
{
    const qsizetype index = inputKeys().indexOf(key);
    if (index >= 0) {
        m_inputs[index] = text;
    }
}

QueryParameters DesktopProjectInventoryDashboardSearch::search(bool resetPage)
{
    if (resetPage) {
        // New filters can give fewer pages, so the old page number is not carried over.
        m_page = 1;
        m_applied.clear();
        // The snapshot keeps the texts as typed, while m_applied gets them trimmed: " Hall " stays
        // so in m_appliedInputs and is sent as "Hall".
        m_appliedInputs = m_inputs;
        m_appliedOperationType = m_operationType;
        m_appliedScope = m_timeScope;
        for (qsizetype index = 0; index < inputKeys().size(); ++index) {
            const QString text = m_inputs.at(index).trimmed();
            if (!text.isEmpty()) {
                m_applied.append({inputKeys().at(index), text});
            }
        }
        if (!m_operationType.isEmpty()) {
            m_applied.append({QStringLiteral("operationType"), m_operationType});
        }
        // Begin and end are added independently, so a scope without one of them simply sends no
        // parameter for it.
        if (const std::optional<QString> begin = m_timeScope.beginTime()) {
            m_applied.append({QStringLiteral("params[beginTime]"), *begin});
        }
        if (const std::optional<QString> end = m_timeScope.endTime()) {
            m_applied.append({QStringLiteral("params[endTime]"), *end});
        }
    }
    // The paging values go on a copy. Appended to m_applied itself, they would pile up, and the
    // second page change would send "pageNum" twice.
    QueryParameters query = m_applied;
    query.append({QStringLiteral("pageNum"), QString::number(m_page)});
    query.append({QStringLiteral("pageSize"), QString::number(m_pageSize)});
    return query;
}

QueryParameters DesktopProjectInventoryDashboardSearch::reset()
{
    // Each text is emptied instead of clearing the list, because search() and setInput() index
    // into it and need its full length.
    for (QString &text : m_inputs) {
        text.clear();
    }
    m_operationType.clear();
    m_timeScope = DesktopTimeScope::current();
    // The page size is not touched, so a user who chose 50 rows keeps 50 after a reset.
    return search(true);
}

QueryParameters DesktopProjectInventoryDashboardSearch::changePage(int page, int pageSize)
{
    // Both values must be stored before the call, since search(false) reads them from the members.
    m_page = page;
    m_pageSize = pageSize;
    return search(false);
}

namespace {

// savedFilters() and restore() share these keys. They live in one map with the input keys and the
// time scope's own keys, so a new key must differ from all of those or one value would replace
// another.
const QString dashboardOperationKey = QStringLiteral("operationType");
const QString dashboardBeginKey = QStringLiteral("beginDate");
const QString dashboardEndKey = QStringLiteral("endDate");
const QString dashboardPageSizeKey = QStringLiteral("pageSize");

} // namespace

QMap<QString, QString> DesktopProjectInventoryDashboardSearch::savedFilters() const
{
    // A set m_appliedScope marks that a search has been applied. From then on text typed but not
    // yet searched is left out; before that, the current inputs are all there is to save.
    const QStringList &inputs = m_appliedScope ? m_appliedInputs : m_inputs;
    const DesktopTimeScope &scope = m_appliedScope ? *m_appliedScope : m_timeScope;
    QMap<QString, QString> filters;
    for (qsizetype index = 0; index < inputKeys().size(); ++index) {
        const QString text = inputs.value(index).trimmed();
        if (!text.isEmpty()) {
            filters.insert(inputKeys().at(index), text);
        }
    }
    const QString &operation = m_appliedScope ? m_appliedOperationType : m_operationType;
    if (!operation.isEmpty()) {
        filters.insert(dashboardOperationKey, operation);
    }
    const DesktopTimeScope::Filters scopeFilters = scope.toFilters();
    for (auto it = scopeFilters.cbegin(); it != scopeFilters.cend(); ++it) {
        if (!it.value().isEmpty()) {
            filters.insert(it.key(), it.value());
        }
    }
    if (const std::optional<DesktopDateRange> &range = scope.customRange()) {
        filters.insert(dashboardBeginKey, range->start.toString(Qt::ISODate));
        filters.insert(dashboardEndKey, range->end.toString(Qt::ISODate));
    }
    // The size comes from the current paging state, not from the applied snapshot, because
    // changePage() can alter it without a new search.
    filters.insert(dashboardPageSizeKey, QString::number(m_pageSize));
    return filters;
}

void DesktopProjectInventoryDashboardSearch::restore(const QMap<QString, QString> &filters, int page)
{
    for (qsizetype index = 0; index < inputKeys().size(); ++index) {
        m_inputs[index] = filters.value(inputKeys().at(index));
    }
    const QString operation = filters.value(dashboardOperationKey);
    // Any other stored code becomes empty, which search() treats as no choice and does not send.
    m_operationType = operation == QStringLiteral("inbound") || operation == QStringLiteral("outbound")
                          ? operation
                          : QString();
    std::optional<DesktopDateRange> range;
    const QDate begin = QDate::fromString(filters.value(dashboardBeginKey), Qt::ISODate);
    const QDate end = QDate::fromString(filters.value(dashboardEndKey), Qt::ISODate);
    // Both dates must parse and be in order. A single day, with begin equal to end, is a valid
    // range; 2024-05-10 to 2024-05-01 is dropped.
    if (begin.isValid() && end.isValid() && begin <= end) {
        range = DesktopDateRange{begin, end};
    }
    m_timeScope = DesktopTimeScope::restore(filters, range);
    // This has to run before the page is set, because a page reset puts m_page back to 1. Its
    // returned query is not used; the call is made for the applied snapshot it leaves behind.
    search(true);
    bool sizeRead = false;
    const int size = filters.value(dashboardPageSizeKey).toInt(&sizeRead);
    // Only the four listed sizes are accepted: 50 is kept, while 25, a missing value or unreadable
    // text gives 10.
    m_pageSize = sizeRead && QList<int>{10, 20, 50, 100}.contains(size) ? size : 10;
    m_page = std::max(1, page);
}

namespace DesktopProjectInventoryDashboardTexts {

namespace {

DesktopProjectInventoryDashboardColumn dashboardColumn(const char *header, const char *key)
{
    const QString name = QString::fromLatin1(key);
    // The width follows from the key's ending, compared case-sensitively: "lastLedgerTime" and
    // "createTime" get 180, "quantity" gets 140.
    return {QString::fromUtf8(header), name, name.endsWith(QStringLiteral("Time")) ? 180 : 140};
}

} // namespace

const QList<DesktopProjectInventoryDashboardColumn> &projectColumns()
{
    static const QList<DesktopProjectInventoryDashboardColumn> columns{
        dashboardColumn("项目名称", "projectNameSnapshot"),
        dashboardColumn("客户名称", "clientNameSnapshot"),
        dashboardColumn("项目负责人", "projectManagerNameSnapshot"),
        dashboardColumn("流水数", "ledgerCount"),
        dashboardColumn("出库数量", "outboundQuantity"),
        dashboardColumn("出库金额", "outboundAmount"),
        dashboardColumn("入库数量", "inboundQuantity"),
        dashboardColumn("入库金额", "inboundAmount"),
        dashboardColumn("净出库数量", "netQuantity"),
        dashboardColumn("净材料金额", "netAmount"),
        dashboardColumn("最近出入库时间", "lastLedgerTime"),
    };
    return columns;
}

const QList<DesktopProjectInventoryDashboardColumn> &ledgerColumns()
{
    static const QList<DesktopProjectInventoryDashboardColumn> columns{
        dashboardColumn("物料名称", "materialName"),  dashboardColumn("单位", "unitName"),
        dashboardColumn("操作类型", "operationType"), dashboardColumn("变动数量", "quantity"),
        dashboardColumn("单价", "unitPrice"),         dashboardColumn("总金额", "totalAmount"),
        dashboardColumn("创建时间", "createTime"),
    };
    return columns;
}

const QList<QPair<QString, QString>> &cards()
{
    // These keys are looked up in the result's summary, not in a project row; "outboundAmount" is
    // also a project column, but there it holds that project's own value.
    static const QList<QPair<QString, QString>> entries{
        {QStringLiteral("项目数量"), QStringLiteral("projectCount")},
        {QStringLiteral("出库金额"), QStringLiteral("outboundAmount")},
        {QStringLiteral("入库金额"), QStringLiteral("inboundAmount")},
        {QStringLiteral("净材料金额"), QStringLiteral("netAmount")},
    };
    return entries;
}

QString cell(const DesktopProjectInventoryDashboardRow &row, const QString &key)
{
    const QString value = row.value(key);
    // The label function deals with empty and unknown codes itself, so this returns before the
    // dash fallback below.
    if (key == QStringLiteral("operationType")) {
        return desktopMaterialOperationTypeLabel(value);
    }
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QString card(const std::optional<DesktopProjectInventoryDashboardResult> &result, const QString &key)
{
    // Before a result has arrived there is no summary to read, and the card shows the dash. A
    // value of "0" is not empty and is shown as it is.
    const QString value = result ? result->summary.value(key) : QString();
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QString ledgerTitle(const DesktopProjectInventoryDashboardRow &project)
{
    return project.value(QStringLiteral("projectNameSnapshot")) + QStringLiteral(" - 出入库明细");
}

} // namespace DesktopProjectInventoryDashboardTexts
