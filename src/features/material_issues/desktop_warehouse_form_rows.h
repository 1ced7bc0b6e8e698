#pragma once

#include "core/decimal.h"
#include "core/forms/field_errors.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One detail line of a material issue form as the page holds it: the material it stands for, the
// typed quantity and remark, and the key its widgets stay bound to while lines come and go.
struct DesktopWarehouseFormRow
{
    int key = 0;
    QString materialId;
    QString materialName;
    QString materialTypeLabel;
    QString unitName;
    // The standard price of an outbound material, the unit price of a returnable one.
    Decimal unitPrice;
    // Inbound lines only: what the project may still return.
    std::optional<Decimal> availableReturnQuantity;
    QString quantity;
    QString remark;

    friend bool operator==(const DesktopWarehouseFormRow &, const DesktopWarehouseFormRow &) = default;
};

// A material chosen in a picker: the line it would start as, and the quantity the picker gave (none
// when quantities are typed in the table).
struct DesktopWarehouseFormPick
{
    DesktopWarehouseFormRow fresh;
    std::optional<QString> quantity;
};

// Where a check of the form points: the stored record, the project, the rows as a whole, or one row.
struct DesktopWarehouseFormField
{
    enum class Kind
    {
        record,
        project,
        rows,
        rowQuantity,
        rowReturnable
    };
    Kind kind = Kind::project;
    // From 1, for the row checks.
    int row = 0;

    friend bool operator==(const DesktopWarehouseFormField &, const DesktopWarehouseFormField &) = default;
};
using DesktopWarehouseFormChecks = FieldErrors<DesktopWarehouseFormField>;

// The quantities, amounts and checks both material issue forms share.
namespace DesktopWarehouseFormRules {

// A quantity input takes an edit only when the whole text is ASCII digits with at most one point and
// at most two digits after it (the empty text too).
bool acceptsQuantityText(const QString &text);
// What a quantity input tells when it refuses an edit: "数量必须大于 0" for a sign, "数量最多保留 2
// 位小数" for a third decimal, "数量须为数字" for anything else.
QString quantityRefusal(const QString &text);
// The trimmed text read as a number; none when it is not one.
std::optional<Decimal> quantityOf(const QString &text);
// Quantity × price, a quantity that is no number counting 0; nothing rounded.
Decimal subtotalOf(const DesktopWarehouseFormRow &row);
Decimal totalOf(const QList<DesktopWarehouseFormRow> &rows);
// Exactly two decimals, half away from zero.
QString moneyText(const Decimal &value);
// "合计： " and the total with two decimals.
QString totalLine(const QList<DesktopWarehouseFormRow> &rows);

// The rows after a pick: each picked material takes the first row of that material still unused (it
// keeps its remark and, without a picked quantity, its quantity), else a new row with the next key;
// rows of materials not picked go. Two rows of one material stay two rows.
QList<DesktopWarehouseFormRow> replaceRows(const QList<DesktopWarehouseFormRow> &current,
                                           const QList<DesktopWarehouseFormPick> &picks, int &nextKey);

// The outbound form's checks in order: project, rows, then each row's quantity above 0.
DesktopWarehouseFormChecks outboundChecks(bool hasProject, const QList<DesktopWarehouseFormRow> &rows);
// The inbound form's checks in order: the stored record when editing, project, rows, then each row's
// quantity above 0 and at most its returnable quantity.
DesktopWarehouseFormChecks inboundChecks(bool needsRecord, bool hasRecord, bool hasProject,
                                         const QList<DesktopWarehouseFormRow> &rows);

} // namespace DesktopWarehouseFormRules
