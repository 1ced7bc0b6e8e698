#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/invoices/base/desktop_invoice_issuer_models.h"

// The invoice issuer routes under "/erp/invoiceIssuer": one page ("list"), one issuer, "add", "edit"
// and the delete of one. Only factory paths, in either business domain.
//
// list: ApiException "开票主体列表响应格式异常" for a malformed page, or with a row's FormatError
// message. detail: ArgumentError "id" on a blank id before anything is sent; a FormatError of the
// record as it is. update: the id travels in the body; ArgumentError "缺少开票主体 ID" without one.
class DesktopInvoiceIssuerApi final : private DesktopBaseDataRecordApi<invoicebase::DesktopInvoiceIssuer,
                                                                       invoicebase::DesktopInvoiceIssuerQuery>
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopInvoiceIssuerApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::remove;
    using DesktopBaseDataRecordApi::update;
};
