#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/materials/desktop_supplier_models.h"

// The supplier routes under "/erp/base/supplier": one page ("/list"), one record, create and update
// (the id travels in the body) and the delete of one or of several ids joined by ",". Only factory
// paths, in either business domain.
//
// list: ApiException "供应商列表响应格式异常" for a malformed page, or with a row's FormatError message.
// detail: ArgumentError "id" on a blank id before anything is sent; a FormatError of the record as it
// is. removeMany: ArgumentError "ids" for no id, a blank one or one holding ",".
class DesktopSupplierApi final : private DesktopBaseDataRecordApi<DesktopSupplier, DesktopSupplierQuery>
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopSupplierApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::remove;
    using DesktopBaseDataRecordApi::removeMany;
    using DesktopBaseDataRecordApi::update;
};
