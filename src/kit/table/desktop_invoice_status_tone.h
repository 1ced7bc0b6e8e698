#pragma once

#include "core/dict/invoice_status_vocabulary.h"
#include "kit/style/desktop_palette.h"

// The tag tone of an invoice status code: info, success for "issued", warning for "not_required".
DesktopTagTone desktopInvoiceStatusTagTone(const QString &code);
