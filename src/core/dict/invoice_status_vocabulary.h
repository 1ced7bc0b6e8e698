#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

enum class InvoiceStatusTone
{
    info,
    success,
    warning
};

// One invoice status of a payment, a payable or a reimbursement as users see it.
struct InvoiceStatusDescriptor
{
    QString code;
    QString label;
    InvoiceStatusTone tone = InvoiceStatusTone::info;

    friend bool operator==(const InvoiceStatusDescriptor &, const InvoiceStatusDescriptor &) = default;
};

// The three invoice statuses, their labels, the filter options over them and their tones: every list,
// filter, form and export that shows an invoice status takes them from here.
namespace InvoiceStatusVocabulary {
inline const QString unissued = QStringLiteral("unissued");
inline const QString issued = QStringLiteral("issued");
inline const QString notRequired = QStringLiteral("not_required");
// The filter value of either status without an invoice at hand.
inline const QString uninvoiced = QStringLiteral("unissued,not_required");

// "未开", "已开", "无需" in the order every choice offers them.
const QList<InvoiceStatusDescriptor> &statuses();
const QStringList &codes();
// The status of exactly this code; none for any other.
std::optional<InvoiceStatusDescriptor> find(const QString &code);
// The label as lists show it: the code trimmed, a blank one "-", another code as it is.
QString label(const QString &code);
// The label of one of the three codes as given, else `otherwise`.
QString labelOr(const QString &code, const QString &otherwise);
// The three as (code, label) for a select, with "未开/无需" of `uninvoiced` after them when asked.
QList<QPair<QString, QString>> filterOptions(bool withUninvoiced = false);
// "未开/无需", the label of `uninvoiced`.
QString uninvoicedLabel();
// Info for "unissued" and any other code, success for "issued", warning for "not_required".
InvoiceStatusTone tone(const QString &code);
} // namespace InvoiceStatusVocabulary
