/*
 * Keeps the invoice statuses in one static table and answers lookups over it. The labels and tones
 * go through find, a linear scan for the exact code, and each caller picks its own fallback.
 */
#include "core/dict/invoice_status_vocabulary.h"

namespace InvoiceStatusVocabulary {

const QList<InvoiceStatusDescriptor> &statuses()
{
    static const QList<InvoiceStatusDescriptor> all{
        {unissued, QStringLiteral("未开"), InvoiceStatusTone::info},
        {issued, QStringLiteral("已开"), InvoiceStatusTone::success},
        {notRequired, QStringLiteral("无需"), InvoiceStatusTone::warning},
    };
    return all;
}

const QStringList &codes()
{
    // Written out separately from statuses(), so a new status must be added to both, in the same
    // order.
    static const QStringList all{unissued, issued, notRequired};
    return all;
}

std::optional<InvoiceStatusDescriptor> find(const QString &code)
{
    for (const InvoiceStatusDescriptor &status : statuses()) {
        if (status.code == code) {
            return status;
        }
    }
    return std::nullopt;
}

// Trims first, unlike find, labelOr and tone: " issued " gives 已开 here, but tone() treats it as
// unknown.
QString label(const QString &code)
{
    const QString trimmed = code.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : labelOr(trimmed, trimmed);
}

QString labelOr(const QString &code, const QString &otherwise)
{
    const std::optional<InvoiceStatusDescriptor> status = find(code);
    return status ? status->label : otherwise;
}

QList<QPair<QString, QString>> filterOptions(bool withUninvoiced)
{
    QList<QPair<QString, QString>> options;
    for (const InvoiceStatusDescriptor &status : statuses()) {
        options.append({status.code, status.label});
    }
    if (withUninvoiced) {
        // This value joins two codes with a comma, so find() does not recognise it as a status.
        options.append({uninvoiced, uninvoicedLabel()});
    }
    return options;
}

QString uninvoicedLabel()
{
    return QStringLiteral("未开/无需");
}

InvoiceStatusTone tone(const QString &code)
{
    const std::optional<InvoiceStatusDescriptor> status = find(code);
    return status ? status->tone : InvoiceStatusTone::info;
}

} // namespace InvoiceStatusVocabulary
