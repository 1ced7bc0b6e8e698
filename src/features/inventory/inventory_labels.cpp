/*
 * Translates the ledger's operation and approval codes to Chinese labels by a linear search
 * through small fixed tables, and leaves the handling of unknown codes to the caller.
 */
#include "features/inventory/inventory_labels.h"

#include <QtCore/QList>
#include <QtCore/QPair>

namespace {

// The match is exact, including case and spaces, so "Inbound" or an empty code gives nullopt.
std::optional<QString> labelIn(const QList<QPair<QString, QString>> &table, const QString &code)
{
    for (const auto &[value, label] : table) {
        if (value == code) {
            return label;
        }
    }
    return std::nullopt;
}

} // namespace

namespace InventoryLabels {

std::optional<QString> operation(const QString &code)
{
    // Built on the first call and reused afterwards.
    static const QList<QPair<QString, QString>> table{{QStringLiteral("inbound"), QStringLiteral("入库")},
                                                      {QStringLiteral("outbound"), QStringLiteral("出库")}};
    return labelIn(table, code);
}

std::optional<QString> approval(const QString &code)
{
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("not_submitted"), QStringLiteral("未提交")},
        {QStringLiteral("pending"), QStringLiteral("审批中")},
        {QStringLiteral("approved"), QStringLiteral("已通过")},
        {QStringLiteral("rejected"), QStringLiteral("已驳回")}};
    return labelIn(table, code);
}

} // namespace InventoryLabels
