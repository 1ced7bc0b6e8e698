#pragma once

#include "core/files/upload_result.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// Reads stored files' details by their object-storage ids.
class OssResourceApi final
{
public:
    explicit OssResourceApi(ApiClient &client);

    // The entries of the ids as a record stores them ("1,2,3"), in the reply's order; nothing is
    // sent for blank ids. The request is bound to the given scope (the one the record was opened
    // in). ApiException with the server's message (or "获取附件信息失败") for a failed envelope;
    // malformed elements are skipped.
    QCoro::Task<QList<UploadResult>>
    listByIds(QString ids, std::optional<ManagementDomainScope> managementScope = std::nullopt) const;

    // One entry of the reply: a stored file, status success.
    static UploadResult entryFromJson(const Json &object);

private:
    ApiClient *m_client;
};
