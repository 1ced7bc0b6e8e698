#include "features/inventory/desktop_project_inventory_dashboard_search.h"

#include "core/dict/desktop_dictionary_labels.h"

const QStringList &DesktopProjectInventoryDashboardSearch::inputKeys()
{
    static const QStringList keys{QStringLiteral("projectName"), QStringLiteral("clientName"),
                                  QStringLiteral("projectManagerName"), QStringLiteral("materialName")};
    return keys;
}

DesktopProjectInventoryDashboardSearch::DesktopProjectInventoryDashboardSearch()
    : m_inputs(inputKeys().size())
    , m_timeScope(DesktopTimeScope::current())
{}

QString DesktopProjectInventoryDashboardSearch::input(const QString &key) const
{
    const qsizetype index = inputKeys().indexOf(key);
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
        m_page = 1;
        m_applied.clear();
        for (qsizetype index = 0; index < inputKeys().size(); ++index) {
            const QString text = m_inputs.at(index).trimmed();
            if (!text.isEmpty()) {
                m_applied.append({inputKeys().at(index), text});
            }
        }
        if (!m_operationType.isEmpty()) {
            m_applied.append({QStringLiteral("operationType"), m_operationType});
        }
        if (const std::optional<QString> begin = m_timeScope.beginTime()) {
            m_applied.append({QStringLiteral("params[beginTime]"), *begin});
        }
        if (const std::optional<QString> end = m_timeScope.endTime()) {
            m_applied.append({QStringLiteral("params[endTime]"), *end});
        }
    }
    QueryParameters query = m_applied;
    query.append({QStringLiteral("pageNum"), QString::number(m_page)});
    query.append({QStringLiteral("pageSize"), QString::number(m_pageSize)});
    return query;
}

QueryParameters DesktopProjectInventoryDashboardSearch::reset()
{
    for (QString &text : m_inputs) {
        text.clear();
    }
    m_operationType.clear();
    m_timeScope = DesktopTimeScope::current();
    return search(true);
}

QueryParameters DesktopProjectInventoryDashboardSearch::changePage(int page, int pageSize)
{
    m_page = page;
    m_pageSize = pageSize;
    return search(false);
}

namespace DesktopProjectInventoryDashboardTexts {

namespace {

DesktopProjectInventoryDashboardColumn dashboardColumn(const char *header, const char *key)
{
    const QString name = QString::fromLatin1(key);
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
    if (key == QStringLiteral("operationType")) {
        return desktopMaterialOperationTypeLabel(value);
    }
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QString card(const std::optional<DesktopProjectInventoryDashboardResult> &result, const QString &key)
{
    const QString value = result ? result->summary.value(key) : QString();
    return value.isEmpty() ? QStringLiteral("—") : value;
}

QString ledgerTitle(const DesktopProjectInventoryDashboardRow &project)
{
    return project.value(QStringLiteral("projectNameSnapshot")) + QStringLiteral(" - 出入库明细");
}

} // namespace DesktopProjectInventoryDashboardTexts
