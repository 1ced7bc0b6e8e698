#pragma once

#include "core/base_data/desktop_base_data_api.h"
#include "features/workflow_admin/desktop_workflow_spel_records.h"

#include <QtCore/QStringList>

// The expression library's routes under "/workflow/spel": one page ("/list"), one entry ("/<id>"),
// create (POST) and update (PUT) with the id in the body, and the delete of ids joined by ",". Each
// request goes under the management session current when it is sent; the page checks the rights.
//
// Refusals before anything is sent: ArgumentError "缺少流程表达式记录身份" (a blank id),
// "删除记录身份无效" (no id, a blank one, one holding "," or one given twice),
// "新增不能包含已有记录身份", and the query's and form's own rules. Failed envelopes fail with the
// service's "msg" or "获取流程表达式失败" (reads), "流程表达式操作失败" (writes); a page of more rows
// than asked for or than its total, or with an id twice, with "流程表达式分页记录异常".
class DesktopWorkflowSpelApi final
    : private DesktopBaseDataRecordApi<DesktopWorkflowSpel, DesktopWorkflowSpelQuery, DesktopWorkflowSpelForm>
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopWorkflowSpelApi(ApiOperations operations = ApiOperations::management());

    using DesktopBaseDataRecordApi::create;
    using DesktopBaseDataRecordApi::detail;
    using DesktopBaseDataRecordApi::list;
    using DesktopBaseDataRecordApi::removeMany;
    using DesktopBaseDataRecordApi::update;
};
