#pragma once

#include "core/net/api_operations.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class ApiClient;

// The requests of a system administration API of several kinds, each under one right the caller
// joins (the kind's read right and the action's own): the right is asked before anything is sent and
// again after every read and workbook, so an answer that comes after the session or a right changed
// is refused (StateError with the changed text); a write is not asked about once it was sent. A
// read's envelope must succeed (ApiException with its "msg" or the read failure text), and so must a
// write's (the write failure text).
class DesktopSystemRequests final
{
public:
    using Right = std::function<bool()>;
    // The service's workbook of form-encoded fields.
    using Workbook = std::function<QCoro::Task<QByteArray>(QString path, Json fields)>;

    struct Texts
    {
        QString changed;
        QString readFailed;
        QString writeFailed;
        // ArgumentError for a write method other than POST, PUT, DELETE (and GET where it writes).
        QString unsupportedMethod;
        bool writesByGet = false;
    };

    DesktopSystemRequests(ApiOperations operations, Workbook workbook, Texts texts);

    // ArgumentError "系统管理需要管理端会话" unless the client is the management realm's.
    static void requireManagement(const ApiClient &client);
    // The workbook through a new download on the client bound to the scope, closed after every call
    // whether it succeeded or failed; StateError once the client went.
    static Workbook scopedWorkbook(QPointer<ApiClient> client, ManagementDomainScope scope);

    // StateError with the changed text unless `right` holds.
    void require(const Right &right) const;
    QCoro::Task<Json> read(Right right, QString path, QueryParameters query = {}) const;
    QCoro::Task<void> write(Right right, QString method, QString path,
                            std::optional<Json> body = std::nullopt) const;
    // The workbook of the parameters as form fields.
    QCoro::Task<QByteArray> workbook(Right right, QString path, QueryParameters parameters) const;

private:
    ApiOperations m_operations;
    Workbook m_workbook;
    Texts m_texts;
};
