/*
 * Works out what the warehouse forms show and refuse for their material rows: amounts, the merge
 * of newly picked materials, and the checks before sending. Quantities stay the text that was
 * typed and are parsed at each use. An unreadable one therefore adds nothing to the totals but is
 * refused by the checks. The functions keep no state between calls; replaceRows advances a key
 * counter that belongs to the caller.
 */
#include "features/material_issues/desktop_warehouse_form_rows.h"

#include "core/number_rule.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

namespace DesktopWarehouseFormRules {

namespace {

using Kind = DesktopWarehouseFormField::Kind;

// Row 2 with "出库" and "必须大于 0" gives "第 2 条明细：出库数量必须大于 0".
QString warehouseRowMessage(int row, const QString &direction, const QString &rule)
{
    return QStringLiteral("第 %1 条明细：%2数量%3").arg(row).arg(direction, rule);
}

// What the row's quantity breaks under the number rule (above zero, two decimals, 15 digits), in the
// row's words: its own "必须大于 0" for an empty, unreadable, zero or negative quantity, the rule's
// message for a positive one it breaks otherwise; empty when it may be sent.
QString rowQuantityRefusal(int row, const QString &direction, const QString &text)
{
    const NumberRule::Rule rule = NumberRule::quantity(direction + QStringLiteral("数量"));
    if (const QString fault = NumberRule::formFault(text, rule); !fault.isEmpty()) {
        return QStringLiteral("第 %1 条明细：").arg(row) + fault;
    }
    return NumberRule::read(text, rule).ok()
               ? QString()
               : warehouseRowMessage(row, direction, QStringLiteral("必须大于 0"));
}

} // namespace

// Judges text while it is being typed, so unfinished input has to pass: "", "12." and ".5" are
// accepted, "12.345" and "-1" are not.
bool acceptsQuantityText(const QString &text)
{
    // [0-9], not \d: other scripts' digits are no quantity.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
    return pattern.match(text).hasMatch();
}

QString quantityRefusal(const QString &text)
{
    return NumberRule::typedRefusal(text, NumberRule::quantity(QStringLiteral("数量")));
}

// Empty when the trimmed text does not parse; the caller decides what that means.
std::optional<Decimal> quantityOf(const QString &text)
{
    return Decimal::parse(text.trimmed());
}

Decimal subtotalOf(const DesktopWarehouseFormRow &row)
{
    // An unreadable quantity counts as a default Decimal, so a half-typed row does not disturb the
    // total.
    return quantityOf(row.quantity).value_or(Decimal()) * row.unitPrice;
}

Decimal totalOf(const QList<DesktopWarehouseFormRow> &rows)
{
    Decimal total;
    for (const DesktopWarehouseFormRow &row : rows) {
        // Subtotals are added unrounded: two of 1.004 make 2.008, and moneyText applies the two
        // decimals to that sum.
        total += subtotalOf(row);
    }
    return total;
}

QString moneyText(const Decimal &value)
{
    return value.toFixed(2);
}

QString totalLine(const QList<DesktopWarehouseFormRow> &rows)
{
    return QStringLiteral("合计： ") + moneyText(totalOf(rows));
}

// The result follows the order of the picks. With current rows A (key 1), A (key 2), B (key 3) and
// nextKey 3, picking A, C, A gives A with key 1, C with key 4 and A with key 2; B is dropped.
QList<DesktopWarehouseFormRow> replaceRows(const QList<DesktopWarehouseFormRow> &current,
                                           const QList<DesktopWarehouseFormPick> &picks, int &nextKey)
{
    // Each material's rows in order, so that two rows of one material are taken one after the other.
    QHash<QString, QList<int>> unused;
    for (int index = 0; index < current.size(); ++index) {
        unused[current.at(index).materialId].append(index);
    }
    QList<DesktopWarehouseFormRow> rows;
    for (const DesktopWarehouseFormPick &pick : picks) {
        // For a material without current rows, operator[] inserts an empty list. The reference is
        // fetched anew for each pick, since a later insertion may move the hash's contents.
        QList<int> &candidates = unused[pick.fresh.materialId];
        DesktopWarehouseFormRow row;
        if (!candidates.isEmpty()) {
            // Taking the index out of the list keeps two picks from reusing one row and its key.
            row = current.at(candidates.takeFirst());
        } else {
            row = pick.fresh;
            row.key = ++nextKey;
        }
        // Applies to kept and new rows alike; without a quantity in the pick, a kept row retains
        // what was typed.
        if (pick.quantity) {
            row.quantity = *pick.quantity;
        }
        rows.append(row);
    }
    return rows;
}

// Gathers all refusals instead of stopping at the first. Fields of the whole form use row 0, and
// detail rows count from 1 to match the number in their message.
DesktopWarehouseFormChecks outboundChecks(bool hasProject, const QList<DesktopWarehouseFormRow> &rows)
{
    DesktopWarehouseFormChecks checks;
    if (!hasProject) {
        checks = checks.put({Kind::project, 0}, QStringLiteral("请选择项目"));
    }
    if (rows.isEmpty()) {
        checks = checks.put({Kind::rows, 0}, QStringLiteral("请至少选择一项出库物料"));
    }
    for (int index = 0; index < rows.size(); ++index) {
        const QString refusal =
            rowQuantityRefusal(index + 1, QStringLiteral("出库"), rows.at(index).quantity);
        if (!refusal.isEmpty()) {
            checks = checks.put({Kind::rowQuantity, index + 1}, refusal);
        }
    }
    return checks;
}

DesktopWarehouseFormChecks inboundChecks(bool needsRecord, bool hasRecord, bool hasProject,
                                         const QList<DesktopWarehouseFormRow> &rows)
{
    DesktopWarehouseFormChecks checks;
    // Matters only when the caller says a stored application is needed; the other checks run
    // either way.
    if (needsRecord && !hasRecord) {
        checks = checks.put({Kind::record, 0}, QStringLiteral("请先完整加载原入库申请"));
    }
    if (!hasProject) {
        checks = checks.put({Kind::project, 0}, QStringLiteral("请选择项目"));
    }
    if (rows.isEmpty()) {
        checks = checks.put({Kind::rows, 0}, QStringLiteral("请至少选择一项回库物料"));
    }
    for (int index = 0; index < rows.size(); ++index) {
        const DesktopWarehouseFormRow &row = rows.at(index);
        const QString refusal = rowQuantityRefusal(index + 1, QStringLiteral("入库"), row.quantity);
        // The returnable limit is tested only for a quantity that passed the number rule, so the
        // value read is usable; the rule's label is empty because no message is taken from it. The
        // limit itself is allowed: with 5 returnable, "5" passes and "5.01" is refused. A missing
        // limit counts as a default Decimal, so a positive quantity is refused.
        if (!refusal.isEmpty()) {
            checks = checks.put({Kind::rowQuantity, index + 1}, refusal);
        } else if (NumberRule::read(row.quantity, NumberRule::quantity(QString())).value >
                   row.availableReturnQuantity.value_or(Decimal())) {
            checks = checks.put(
                {Kind::rowReturnable, index + 1},
                warehouseRowMessage(index + 1, QStringLiteral("入库"), QStringLiteral("不能超过可回库数量")));
        }
    }
    return checks;
}

} // namespace DesktopWarehouseFormRules
