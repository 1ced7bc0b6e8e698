/*
 * Sets up the shared record API for workflow expressions by handing its constructor the routes,
 * the failure texts and the two id members. No request logic is written here: behaviour changes
 * through the values passed to the base class.
 */
#include "features/workflow_admin/desktop_workflow_spel_api.h"

namespace {

// Shared by create, update and both kinds of delete, so a change to it shows in all four.
const QString operationFailed = QStringLiteral("流程表达式操作失败");

} // namespace

// The designated initializers must stay in the order in which the base types declare their fields.
// The member pointers at the end tell the generic code where a record and a form keep their id.
// Repeated ids are refused here, whereas the workflow definition delete drops them.
DesktopWorkflowSpelApi::DesktopWorkflowSpelApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/workflow/spel/list"),
                                   .recordPrefix = QStringLiteral("/workflow/spel/"),
                                   .createPath = QStringLiteral("/workflow/spel"),
                                   .updatePath = QStringLiteral("/workflow/spel"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取流程表达式失败"),
                                   .detailFailed = QStringLiteral("获取流程表达式失败"),
                                   .createFailed = operationFailed,
                                   .updateFailed = operationFailed,
                                   .removeFailed = operationFailed,
                                   .removeManyFailed = operationFailed,
                                   .listMalformed = QStringLiteral("流程表达式分页响应格式异常"),
                                   .rowMalformed = QStringLiteral("流程表达式行格式异常"),
                                   .detailMalformed = QStringLiteral("流程表达式详情响应格式异常"),
                                   .otherRecord = QStringLiteral("流程表达式详情与当前记录不一致"),
                                   .blankId = QStringLiteral("缺少流程表达式记录身份"),
                                   .invalidIds = QStringLiteral("删除记录身份无效"),
                                   .updateWithoutId = QStringLiteral("缺少流程表达式记录身份"),
                                   .createWithId = QStringLiteral("新增不能包含已有记录身份"),
                                   .pageRecordsMalformed = QStringLiteral("流程表达式分页记录异常"),
                                   .repeatedIdsRefused = true,
                                   .unreadCodeAbsent = true,
                               },
                               &DesktopWorkflowSpel::id, &DesktopWorkflowSpelForm::id)
{}
