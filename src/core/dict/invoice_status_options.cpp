/*
 * Offers the shared invoice status vocabulary as form options, copied once into a static list
 * without root or path labels. Codes are trimmed before the label lookup, because the vocabulary
 * compares them exactly.
 */
#include "core/dict/invoice_status_options.h"

#include "core/dict/invoice_status_vocabulary.h"

const QList<DictOptionVo> &invoiceStatusOptions()
{
    static const QList<DictOptionVo> options = [] {
        QList<DictOptionVo> all;
        for (const InvoiceStatusDescriptor &status : InvoiceStatusVocabulary::statuses()) {
            all.append({status.code, status.label, std::nullopt, std::nullopt});
        }
        return all;
    }();
    return options;
}

QString invoiceStatusOptionLabel(const QString &code)
{
    const QString trimmed = code.trimmed();
    return InvoiceStatusVocabulary::labelOr(trimmed, trimmed);
}
