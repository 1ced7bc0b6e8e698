#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/settlements/ratios/desktop_ratio.h"

// The ratio parameter routes under "/erp/base/ratio": one page ("/list"), one record, create and update
// (the id travels in the body) and the delete of one or of several ids joined by ","; the factory
// routes only, in either business domain. Ids go as one encoded path segment.
//
// list: ApiException "比例参数列表响应格式异常" for a malformed page, or with a row's FormatError message.
// detail: ArgumentError on a blank id before anything is sent; "比例参数详情与当前记录不一致" for another
// record's detail.
class DesktopRatioApi final : private DesktopBaseDataRecordApi<DesktopRatio, DesktopRatioQuery>
{
public:
    // Uses the raw get, post, put and delete; by default the management realm's client.
    explicit DesktopRatioApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::remove;
    using DesktopBaseDataRecordApi::removeMany;
    using DesktopBaseDataRecordApi::update;
};
