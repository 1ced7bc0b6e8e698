#pragma once

#include "core/net/api_operations.h"
#include "features/workers/av_worker_roster.h"
#include "features/workers/worker_management_member_options.h"
#include "features/workers/worker_management_page.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QStringList>

// The av roster's routes over four operations (the raw get, post, put and delete), which the scoped
// repository binds to one av management session. Ids and the dictionary type travel as one encoded
// path segment each. A failed read or write throws ApiException; a malformed reply FormatError.
class AvWorkerRosterApi final
{
public:
    explicit AvWorkerRosterApi(ApiOperations operations);

    QCoro::Task<WorkerManagementPage<AvWorkerRoster>> list(AvWorkerRosterQuery query) const;
    // The registration of that member: FormatError "预录详情身份不一致" when the reply names another.
    QCoro::Task<AvWorkerRoster> detail(QString memberId) const;
    // POST for a new registration, PUT for an edited one; an invalid command throws before sending.
    QCoro::Task<void> save(AvWorkerRosterCommand command) const;
    QCoro::Task<void> remove(QStringList memberIds) const;
    QCoro::Task<void> restriction(QString memberId, bool restricted, QString reason) const;
    QCoro::Task<void> leave(QString memberId, QString reason) const;
    QCoro::Task<void> enter(QString memberId) const;
    // One page of 50 selectable projects by the trimmed keyword.
    QCoro::Task<QList<WorkerManagementProjectOption>> projects(int pageNum, QString keyword) const;
    // The entries by ascending "dictSort".
    QCoro::Task<QList<WorkerManagementDictOption>> dictionary(QString dictType) const;

    // Returns when the text of the body's "code" is the whole number 0 or 200; otherwise throws
    // ApiException with the text of "msg" ("工人预录读取失败" when it is missing, null or blank) and
    // the parsed code.
    static void checkRead(const Json &body);
    // Returns on a successful envelope; otherwise ApiException with its message ("操作失败" when
    // empty) and its code.
    static void checkWrite(const ApiResponse &response);

private:
    ApiOperations m_operations;
};
