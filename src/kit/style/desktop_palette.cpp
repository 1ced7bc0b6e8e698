/*
 * Looks up the colours for tones, status words and business type codes. Tones are enums and go
 * through a switch with a fallback behind it; words and codes are strings, searched row by row in
 * two tables, and get the default grey when no row matches. The tables hold colours as plain ARGB
 * numbers, which become QColor only when a row is returned.
 */
#include "kit/style/desktop_palette.h"

#include <QtCore/QStringList>

#include <array>
#include <utility>

namespace {

// The shared answer for unknown status words and unknown business codes.
const DesktopTagColors defaultTagColors{DesktopPalette::tagDefaultText, DesktopPalette::tagDefaultFill};

// Only a literal pointer and integers, so that the table can be constexpr; a QString member would
// prevent that.
struct StatusEntry
{
    const char16_t *word;
    quint32 text;
    quint32 fill;
};

// The array's size is deduced, so a new row needs no count. Rows may share colours, as the first
// two do, but a repeated word would never be reached, because the first match wins.
constexpr std::array statusEntries{
    StatusEntry{u"待审批", 0xFFB9824E, 0xFFFBF2E8}, StatusEntry{u"审批中", 0xFFB9824E, 0xFFFBF2E8},
    StatusEntry{u"已通过", 0xFF5D8C76, 0xFFEDF5F0}, StatusEntry{u"已完成", 0xFF5D8C76, 0xFFEDF5F0},
    StatusEntry{u"已退回", 0xFFE24B4A, 0xFFFDF0F0}, StatusEntry{u"已驳回", 0xFFA3575D, 0xFFF8ECEE},
    StatusEntry{u"已处理", 0xFF677E51, 0xFFF0F4E9}, StatusEntry{u"已撤回", 0xFF737B87, 0xFFF0F2F5},
    StatusEntry{u"已作废", 0xFF81807B, 0xFFF2F1EE}, StatusEntry{u"已终止", 0xFF816678, 0xFFF2ECF1},
    StatusEntry{u"已抄送", 0xFFB9824E, 0xFFF7F0E8}, StatusEntry{u"超时待办", 0xFFA45E43, 0xFFFAEEE6},
};

struct BusinessGroup
{
    const char16_t *group;
    // One group covers several codes, and a QStringList cannot live in a constexpr table, hence
    // the function below.
    QStringList codes;
    quint32 text;
    quint32 fill;
};

const std::array<BusinessGroup, 8> &businessGroups()
{
    // Built once, at the first call, and kept until the program ends, so the pointers from
    // findBusinessGroup stay valid. The size is fixed at 8 and must be raised with a new group.
    static const std::array<BusinessGroup, 8> groups{{
        {u"payment",
         {QStringLiteral("generalPayment"), QStringLiteral("projectPayment"), QStringLiteral("wagePayment"),
          QStringLiteral("performancePayment"), QStringLiteral("supplierPayablePayment"),
          QStringLiteral("batchPayment")},
         0xFF9A5553,
         0xFFF7ECEB},
        {u"reimbursement",
         {QStringLiteral("reimbursement"), QStringLiteral("batchReimbursementPayment")},
         0xFF906A3F,
         0xFFF7F0E5},
        {u"invoice", {QStringLiteral("invoiceApply")}, 0xFF70618F, 0xFFF1EEF7},
        {u"project",
         {QStringLiteral("project"), QStringLiteral("projectSettlement")},
         0xFF476F9A,
         0xFFEAF1F9},
        {u"labor", {QStringLiteral("productionReport")}, 0xFF647747, 0xFFF0F3E9},
        {u"material", {QStringLiteral("materialIssue")}, 0xFF487C76, 0xFFE9F3F1},
        {u"inventory", {QStringLiteral("inventoryLedger")}, 0xFF626F86, 0xFFEEF1F6},
        {u"receipt", {QStringLiteral("receivableReceiptMark")}, 0xFF4E7C62, 0xFFEAF4EE},
    }};
    return groups;
}

const BusinessGroup *findBusinessGroup(const QString &typeCode)
{
    for (const BusinessGroup &group : businessGroups()) {
        // The whole code must match, case included. A group's name is not a code by itself:
        // "batchPayment" finds the payment group, but "payment" finds nothing.
        if (group.codes.contains(typeCode)) {
            return &group;
        }
    }
    return nullptr;
}

} // namespace

DesktopPlainButtonColors desktopPlainButtonColors(DesktopPlainButtonTone tone)
{
    switch (tone) {
    case DesktopPlainButtonTone::Primary:
        // Values follow the order of the struct's fields: foreground, fill, border, disabled
        // foreground, disabled border. In each tone the disabled foreground equals the normal
        // border.
        return {desktopArgb(0xFF409EFF), desktopArgb(0xFFEBF5FF), desktopArgb(0xFF9FCEFF),
                desktopArgb(0xFF9FCEFF), desktopArgb(0xFFD8EBFF)};
    case DesktopPlainButtonTone::Success:
        return {desktopArgb(0xFF67C23A), desktopArgb(0xFFF0F9EB), desktopArgb(0xFFB3E19D),
                desktopArgb(0xFFB3E19D), desktopArgb(0xFFD1EDC4)};
    case DesktopPlainButtonTone::Warning:
        return {desktopArgb(0xFFE6A23C), desktopArgb(0xFFFDF6EC), desktopArgb(0xFFF3D19E),
                desktopArgb(0xFFF3D19E), desktopArgb(0xFFF9E3C2)};
    case DesktopPlainButtonTone::Danger:
        return {desktopArgb(0xFFF56C6C), desktopArgb(0xFFFEF0F0), desktopArgb(0xFFFAB6B6),
                desktopArgb(0xFFFAB6B6), desktopArgb(0xFFFCD3D3)};
    }
    // Reached only with a value outside the enum, and the call goes just one level deep because
    // Primary returns above. Leaving out a default label lets the compiler warn about an unhandled
    // tone.
    return desktopPlainButtonColors(DesktopPlainButtonTone::Primary);
}

DesktopWebTagColors desktopWebTagColors(DesktopTagTone tone)
{
    switch (tone) {
    case DesktopTagTone::Primary:
        return {desktopArgb(0xFF409EFF), desktopArgb(0xFFECF5FF), desktopArgb(0xFFD9ECFF)};
    case DesktopTagTone::Success:
        return {desktopArgb(0xFF67C23A), desktopArgb(0xFFF0F9EB), desktopArgb(0xFFE1F3D8)};
    case DesktopTagTone::Info:
        return {desktopArgb(0xFF909399), desktopArgb(0xFFF4F4F5), desktopArgb(0xFFE9E9EB)};
    case DesktopTagTone::Warning:
        return {desktopArgb(0xFFE6A23C), desktopArgb(0xFFFDF6EC), desktopArgb(0xFFFAECD8)};
    case DesktopTagTone::Danger:
        return {desktopArgb(0xFFF56C6C), desktopArgb(0xFFFEF0F0), desktopArgb(0xFFFDE2E2)};
    }
    // A value outside the enum gets the neutral grey tone, not the accent that plain buttons fall
    // back to.
    return desktopWebTagColors(DesktopTagTone::Info);
}

DesktopTagColors desktopStatusTagColors(const QString &word)
{
    for (const StatusEntry &entry : statusEntries) {
        // The view wraps the zero-terminated literal without copying it. The comparison is exact,
        // so a word with a trailing space gets the default colours.
        if (word == QStringView(entry.word)) {
            return {desktopArgb(entry.text), desktopArgb(entry.fill)};
        }
    }
    return defaultTagColors;
}

QString desktopBusinessTagGroup(const QString &typeCode)
{
    const BusinessGroup *group = findBusinessGroup(typeCode);
    // An unknown code gives a null QString, which also counts as empty.
    return group ? QString::fromUtf16(group->group) : QString();
}

DesktopTagColors desktopBusinessTagColors(const QString &typeCode)
{
    const BusinessGroup *group = findBusinessGroup(typeCode);
    // Uses the same search as desktopBusinessTagGroup, so name and colours come from one row:
    // "invoiceApply" gives "invoice" there and 0xFF70618F on 0xFFF1EEF7 here.
    return group ? DesktopTagColors{desktopArgb(group->text), desktopArgb(group->fill)} : defaultTagColors;
}

DesktopToastTone desktopToastTone(DesktopToastType type)
{
    switch (type) {
    case DesktopToastType::Success:
        return {QStringLiteral("成功"), desktopArgb(0xFF67C23A), desktopArgb(0xFFF0F9EB),
                desktopArgb(0xFFE1F3D8), QStringLiteral("check_circle")};
    case DesktopToastType::Error:
        return {QStringLiteral("错误"), desktopArgb(0xFFF56C6C), desktopArgb(0xFFFEF0F0),
                desktopArgb(0xFFFDE2E2), QStringLiteral("cancel")};
    case DesktopToastType::Info:
        return {QStringLiteral("提示"), desktopArgb(0xFF909399), desktopArgb(0xFFF4F4F5),
                desktopArgb(0xFFE9E9EB), QStringLiteral("info")};
    case DesktopToastType::Warning:
        // The icon called "error" belongs to the warning toast; the error toast uses "cancel".
        return {QStringLiteral("警告"), desktopArgb(0xFFE6A23C), desktopArgb(0xFFFDF6EC),
                desktopArgb(0xFFFAECD8), QStringLiteral("error")};
    }
    return desktopToastTone(DesktopToastType::Info);
}

QColor desktopModalToneColor(DesktopModalActionTone tone)
{
    switch (tone) {
    case DesktopModalActionTone::Danger:
        return DesktopPalette::error;
    case DesktopModalActionTone::Warning:
        // A browner tone kept for dialogs, different from DesktopPalette::warning, which has the
        // colour used by warning buttons, tags and toasts.
        return DesktopPalette::modalWarningTone;
    case DesktopModalActionTone::Primary:
        return DesktopPalette::accent;
    }
    return DesktopPalette::accent;
}
