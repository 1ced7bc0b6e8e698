#pragma once

#include "core/dict/system_user_vo.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/approvals/todo/models/approval_comment_vo.h"
#include "features/approvals/todo/models/approval_task.h"
#include "features/approvals/todo/models/flow_history_vo.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/approvals/todo/models/task_detail_vo.h"
#include "features/approvals/todo/models/todo_api_row_vo.h"
#include "features/approvals/todo/todo_filter.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class ApiClient;

struct ApprovalTaskPage
{
    QList<ApprovalTask> items;
    qint64 total = 0;
};

// A user the flow copies a task to: "userId" and "nickName", each only when given.
using ApprovalCopyUser = Json;

// The client side of the service's workflow engine, and the business records approval details
// read. Holds no state besides its operations and the domain it was made for; throws ApiException
// (or a FormatError for malformed replies) and never returns failure values.
class TodoApi final
{
public:
    // The domain picks the business read routes: av reads "/av/", anything else "/erp/".
    TodoApi(ApiOperations operations, std::optional<ManagementBusinessDomain> domain);
    // Every request bound to the scope; without one, to the scope current when it is sent.
    static TodoApi of(ApiClient &client, std::optional<ManagementDomainScope> managementScope = std::nullopt);

    QCoro::Task<ApprovalTaskPage> pageByTaskWait(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByTaskFinish(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByTaskCopy(TodoFilter filter, int pageNum, int pageSize) const;
    QCoro::Task<ApprovalTaskPage> pageByCurrent(TodoFilter filter, int pageNum, int pageSize) const;

    QCoro::Task<TaskDetailVo> getTaskDetail(QString taskId) const;
    QCoro::Task<FlowHistoryListVo> getFlowHistory(QString businessId) const;
    QCoro::Task<QList<ApprovalCopyUser>> getTaskCopyList(QString taskId) const;
    QCoro::Task<QList<ApprovalCommentVo>> getCommentList(QString businessId) const;
    QCoro::Task<QList<OssFileVo>> listOssFiles(QString ids) const;
    // The users whose nick name or login name holds the keyword.
    QCoro::Task<QList<SystemUserVo>> listUsersByKeyword(QString keyword) const;

    QCoro::Task<void> completeApprovalTask(QString taskId, QList<ApprovalCopyUser> copyList,
                                           std::optional<QString> opinion = std::nullopt,
                                           std::optional<QString> attachmentIds = std::nullopt) const;
    QCoro::Task<void> rejectTask(QString taskId, QString opinion,
                                 std::optional<QString> attachmentIds = std::nullopt) const;
    QCoro::Task<void> resubmitTask(QString taskId) const;
    QCoro::Task<void> remindTask(QString message, QStringList taskIds) const;
    QCoro::Task<void> cancelProcessApply(QString businessId) const;
    QCoro::Task<void> deleteProcessInstance(QString instanceId) const;
    QCoro::Task<void> createComment(QString businessId, QString content,
                                    std::optional<QString> taskId = std::nullopt,
                                    std::optional<QString> attachmentIds = std::nullopt) const;
    QCoro::Task<void> revokeComment(QString commentId) const;

    // The business records, each the reply's "data" object (an empty object when "data" is not
    // one), read through the domain's route and, in av, checked against the asked id.
    QCoro::Task<Json> getBatchPaymentDetail(QString id) const;
    QCoro::Task<Json> getAdminPaymentDetail(QString id) const;
    QCoro::Task<Json> getMaterialFlowDetail(QString id) const;
    QCoro::Task<Json> getInvoiceDetail(QString id) const;
    QCoro::Task<Json> getMaterialApplicationDetail(QString id) const;
    QCoro::Task<Json> getProjectDetail(QString id) const;
    // A "data" that is not an object is a FormatError.
    QCoro::Task<Json> getProductionReport(QString id) const;
    QCoro::Task<Json> getProjectCostEntryDetail(QString id) const;
    QCoro::Task<Json> getProjectPaymentDetail(QString id) const;
    QCoro::Task<Json> getProjectSettlementDetail(QString id) const;
    // Factory only: "标记回款详情为空" for a missing "data", "标记回款详情数据格式错误" for another.
    QCoro::Task<Json> getReceivableReceiptMarkDetail(QString id) const;
    QCoro::Task<Json> getReimbursementDetail(QString id) const;

    std::optional<ManagementBusinessDomain> domain() const { return m_domain; }

    // The path of a list read with its query, encoded as the service expects it.
    static QString listPath(const QString &route, const TodoFilter &filter, int pageNum, int pageSize);
    // A list row as the task of the list with the given key.
    static ApprovalTask toApprovalTask(const TodoApiRowVo &row, const QString &tab);
    // A card title without placeholders, separators and a trailing document number.
    static QString cleanCardTitle(const QString &text);
    // The time a list shows for a row.
    static QString displayTime(const std::optional<QString> &cardStartTime, const QString &tab,
                               const TodoApiRowVo &row);

private:
    QCoro::Task<QList<SystemUserVo>> listUsersWhere(QString field, QString keyword) const;
    QCoro::Task<ApprovalTaskPage> pageList(TodoFilter filter, int pageNum, int pageSize, QString route,
                                           QString tab) const;
    QCoro::Task<Json> businessDetailRaw(QString id, QString avPrefix, QString factoryPrefix,
                                        const char *identityMember) const;
    QCoro::Task<Json> businessDataMap(QString id, QString avPrefix, QString factoryPrefix,
                                      const char *identityMember, QString failureText) const;

    ApiOperations m_operations;
    std::optional<ManagementBusinessDomain> m_domain;
};
