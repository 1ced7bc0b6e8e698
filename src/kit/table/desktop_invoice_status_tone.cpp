/*
 * Translates an invoice status code to a tag tone through the shared vocabulary, with Info as the
 * result for anything else.
 */
#include "kit/table/desktop_invoice_status_tone.h"

DesktopTagTone desktopInvoiceStatusTagTone(const QString &code)
{
    switch (InvoiceStatusVocabulary::tone(code)) {
    case InvoiceStatusTone::success:
        return DesktopTagTone::Success;
    case InvoiceStatusTone::warning:
        return DesktopTagTone::Warning;
    case InvoiceStatusTone::info:
        break;
    }
    return DesktopTagTone::Info;
}
