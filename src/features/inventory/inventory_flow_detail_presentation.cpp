/*
 * Turns one ledger row into display-ready text and tones for a detail view. The static resolve is
 * the single entry; the helpers above it are pure functions, so the same row gives the same result
 * and no state is shared. Codes pass through a label function and, for statuses, a separate tone
 * function, while numbers and times pass through the format functions. Missing texts end in
 * fallback, which puts a dash where a value would be blank. The result is a header plus two or
 * three sections, the project section being left out when the row has no project texts.
 */
#include "features/inventory/inventory_flow_detail_presentation.h"

#include "core/text_values.h"
#include "core/time/app_time_formatter.h"
#include "features/inventory/inventory_labels.h"

namespace {

using Tone = InventoryDetailTone;
using ValueType = InventoryDetailInfoValueType;

// Text made only of whitespace counts as missing too, since the test runs on the trimmed text;
// what is returned is also the trimmed form.
QString fallback(const std::optional<QString> &text)
{
    const QString cleaned = trimmedText(text);
    return cleaned.isEmpty() ? QStringLiteral("-") : cleaned;
}

// An unknown code is shown as it stands, trimmed, and an empty one becomes "-", which resolve
// relies on when it builds the section title.
QString operationTypeLabel(const QString &code)
{
    return InventoryLabels::operation(code).value_or(fallback(code));
}

QString billStatusLabel(const QString &code)
{
    if (code == QLatin1String("draft")) {
        return QStringLiteral("草稿");
    }
    if (code == QLatin1String("submitted")) {
        return QStringLiteral("已提交");
    }
    if (code == QLatin1String("completed")) {
        return QStringLiteral("已完成");
    }
    if (code == QLatin1String("voided")) {
        return QStringLiteral("已作废");
    }
    if (code == QLatin1String("settled")) {
        return QStringLiteral("已结清");
    }
    return fallback(code);
}

// Draft, submitted and unknown codes share the warning tone, so a new final status has to be added
// here as well as in billStatusLabel.
Tone billStatusTone(const QString &code)
{
    if (code == QLatin1String("completed") || code == QLatin1String("settled")) {
        return Tone::success;
    }
    if (code == QLatin1String("voided")) {
        return Tone::danger;
    }
    return Tone::warning;
}

QString approveStatusLabel(const QString &code)
{
    return InventoryLabels::approval(code).value_or(fallback(code));
}

// Unlike the bill tone, the default here is muted: it covers "not_submitted" and codes this
// function does not know.
Tone approveStatusTone(const QString &code)
{
    if (code == QLatin1String("approved")) {
        return Tone::success;
    }
    if (code == QLatin1String("rejected")) {
        return Tone::danger;
    }
    if (code == QLatin1String("pending")) {
        return Tone::warning;
    }
    return Tone::muted;
}

QString formatMoney(const Decimal &value)
{
    return QStringLiteral("¥") + value.toFixed2();
}

// Trailing zeros go first, so 5.00 counts as whole although it carries two decimals.
bool isWhole(const Decimal &value)
{
    return value.stripTrailingZeros().scale() == 0;
}

// Whole numbers without decimals; else at most two decimals, trailing zeros dropped.
QString formatCompactNumber(const Decimal &value)
{
    if (isWhole(value)) {
        return value.stripTrailingZeros().toString();
    }
    // Stripping has to follow the rounding, which can leave a zero of its own: 2.504 becomes 2.50
    // and then 2.5.
    return value.round(2).stripTrailingZeros().toString();
}

// Expects a whole number, as formatStock ensures; a decimal point would be counted as a digit and
// shift the groups.
QString thousands(const Decimal &whole)
{
    const QString text = whole.stripTrailingZeros().toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The minus is set aside before grouping, otherwise it would count as a digit and -123 would
    // come out as "-,123".
    const QString digits = negative ? text.mid(1) : text;
    QString grouped;
    for (qsizetype index = 0; index < digits.size(); ++index) {
        // A comma goes in wherever the digits still to come make full groups of three, but not
        // before the first digit. For 1234567 that is at index 1 (6 left) and index 4 (3 left),
        // giving "1,234,567".
        if (index > 0 && (digits.size() - index) % 3 == 0) {
            grouped.append(QLatin1Char(','));
        }
        grouped.append(digits.at(index));
    }
    return negative ? QLatin1Char('-') + grouped : grouped;
}

// A blank unit adds nothing, not even the space. Callers therefore pass the raw unit name, not the
// fallback text, which would print a dash after the number.
QString withUnit(QString text, const QString &unit)
{
    const QString cleaned = trimmedText(unit);
    return cleaned.isEmpty() ? text : text + QLatin1Char(' ') + cleaned;
}

// Fractional stocks get no separators.
QString formatStock(const Decimal &value)
{
    return isWhole(value) ? thousands(value) : formatCompactNumber(value);
}

QString formatQuantity(const QString &unit, const Decimal &value)
{
    // Only the plus has to be added; a negative number brings its own minus and zero stays
    // unsigned.
    const QString sign = value.signum() > 0 ? QStringLiteral("+") : QString();
    return withUnit(sign + formatCompactNumber(value), unit);
}

QString formatDateTime(const QString &text)
{
    return fallback(AppTimeFormatter::businessDateTime(text));
}

// The first text that isn't blank wins: project name, then material name, then a fixed title, so
// the header is not left empty.
QString headerTitleOf(const InventoryLedgerVo &row)
{
    const QString project = trimmedText(row.projectNameSnapshot);
    if (!project.isEmpty()) {
        return project;
    }
    const QString material = trimmedText(row.materialName);
    return material.isEmpty() ? QStringLiteral("库存详情") : material;
}

// One filled text is enough to show the section, where the others then appear as "-". The project
// id and number don't count, because the section does not display them.
bool hasProjectInformation(const InventoryLedgerVo &row)
{
    return !trimmedText(row.projectNameSnapshot).isEmpty() ||
           !trimmedText(row.clientNameSnapshot).isEmpty() ||
           !trimmedText(row.clientPrincipalSnapshot).isEmpty() ||
           !trimmedText(row.projectManagerNameSnapshot).isEmpty();
}

InventoryDetailInfoItemPresentation item(QString label, QString value, ValueType type = ValueType::plain,
                                         Tone tone = Tone::normal, bool emphasized = false,
                                         bool fullWidth = false)
{
    // Filled by position, so this order must match the member order of
    // InventoryDetailInfoItemPresentation.
    return {std::move(label), std::move(value), type, tone, emphasized, fullWidth};
}

} // namespace

InventoryFlowDetailPresentation InventoryFlowDetailPresentation::resolve(const InventoryLedgerVo &row)
{
    const QString operation = operationTypeLabel(row.operationType);
    const QString applicant = fallback(row.createByName);

    InventoryFlowDetailPresentation presentation;
    presentation.title = QStringLiteral("库存详情");
    presentation.headerTitle = headerTitleOf(row);
    presentation.status = {approveStatusLabel(row.approveStatus), approveStatusTone(row.approveStatus)};
    presentation.headerMeta = {{QStringLiteral("操作类型"), operation},
                               {QStringLiteral("创建人"), applicant}};

    const int sign = row.quantity.signum();
    // The colour follows the sign of the quantity, not the operation type, so it agrees with the
    // plus or minus that formatQuantity prints.
    const Tone quantityTone = sign > 0 ? Tone::success : sign < 0 ? Tone::danger : Tone::normal;
    presentation.sections.append(
        {operation == QLatin1String("-") ? QStringLiteral("库存流水") : operation + QStringLiteral("流水"),
         {item(QStringLiteral("申请人"), applicant),
          item(QStringLiteral("物料名称"), fallback(row.materialName), ValueType::plain, Tone::normal, true,
               true),
          item(QStringLiteral("单位"), fallback(row.unitName)), item(QStringLiteral("操作类型"), operation),
          item(QStringLiteral("数量"), formatQuantity(row.unitName, row.quantity), ValueType::plain,
               quantityTone, true),
          item(QStringLiteral("当前库存"), withUnit(formatStock(row.currentStock), row.unitName),
               ValueType::plain, Tone::normal, true),
          item(QStringLiteral("库存单价"), formatMoney(row.unitPrice)),
          item(QStringLiteral("总金额"), formatMoney(row.totalAmount), ValueType::amount, Tone::primary,
               true)}});
    // Because this section is optional, the status section sits at index 1 or 2; look it up by
    // title, not by a fixed position.
    if (hasProjectInformation(row)) {
        presentation.sections.append(
            {QStringLiteral("项目基础信息"),
             {item(QStringLiteral("项目名称"), fallback(row.projectNameSnapshot), ValueType::plain,
                   Tone::normal, false, true),
              item(QStringLiteral("客户名称"), fallback(row.clientNameSnapshot)),
              item(QStringLiteral("客户负责人"), fallback(row.clientPrincipalSnapshot)),
              item(QStringLiteral("项目负责人"), fallback(row.projectManagerNameSnapshot))}});
    }
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {item(QStringLiteral("单据状态"), billStatusLabel(row.status), ValueType::status,
               billStatusTone(row.status)),
          item(QStringLiteral("审批状态"), approveStatusLabel(row.approveStatus), ValueType::status,
               approveStatusTone(row.approveStatus)),
          item(QStringLiteral("创建时间"), formatDateTime(row.createTime), ValueType::plain, Tone::muted)}});
    return presentation;
}
