#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/invoices/base/desktop_invoice_profile_models.h"

// The customer invoice profiles routes under "/erp/base/invoice-profile": one page ("/list"), one record,
// create and update (the id travels in the body) and the delete of one or of several ids joined by ",". Only
// factory paths, in either business domain.
//
// list: ApiException "客户开票信息列表响应格式异常" for a malformed page, or with a row's FormatError
// message. detail: ArgumentError "id" on a blank id before anything is sent; a FormatError of the
// record as it is. removeMany: ArgumentError "ids" for no id, a blank one or one holding ",".
class DesktopInvoiceProfileApi final
    : private DesktopBaseDataRecordApi<invoicebase::DesktopInvoiceProfile,
                                       invoicebase::DesktopInvoiceProfileQuery>
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopInvoiceProfileApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::remove;
    using DesktopBaseDataRecordApi::removeMany;
    using DesktopBaseDataRecordApi::update;
};
