#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/materials/desktop_material_standard_models.h"

// The material standard routes under "/erp/base/material": one page ("/list"), one record, create and
// update (the id travels in the body) and the delete of one or of several ids joined by ",". Only
// factory paths, in either business domain.
//
// list: ApiException "物料标准列表响应格式异常" for a malformed page, or with a row's FormatError message.
// detail: ArgumentError "id" on a blank id before anything is sent; a FormatError of the record as it
// is. update: ArgumentError "修改物料标准缺少身份" for a material without id, nothing sent. removeMany:
// ArgumentError "ids" for no id, a blank one or one holding ",".
class DesktopMaterialStandardApi final
    : private DesktopBaseDataRecordApi<DesktopMaterialStandard, DesktopMaterialStandardQuery>
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopMaterialStandardApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::remove;
    using DesktopBaseDataRecordApi::removeMany;
    using DesktopBaseDataRecordApi::update;
};
