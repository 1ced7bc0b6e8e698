/*
 * Supplies the av domain's variant of the reimbursement repository. It keeps the base class's list
 * handling but gives it the adapter's read and delete functions, and replaces the attachment read
 * with one through the adapter. The adapter holds the shared instance, so callers ask for it
 * through the function at the end.
 */
#include "features/expenses/desktop_reimbursement_repository.h"

#include "core/api_response.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "features/project_management/av_project_management_repositories.h"

namespace {

// The stored files read through the adapter's mapped "/resource/oss/listByIds/" under its scope checks.
class AvReimbursementRepository final : public DesktopReimbursementRepository
{
public:
    AvReimbursementRepository(DesktopReimbursementListApi api, ApiOperations::RawGet rawGet)
        : DesktopReimbursementRepository(std::move(api))
        , m_rawGet(std::move(rawGet))
    {}

    QCoro::Task<QList<AttachmentRow>> loadAttachments(QString ids) const override
    {
        return readFiles(m_rawGet, std::move(ids));
    }

private:
    // A static coroutine with its own copy of the read function, so a read still waiting for its
    // answer does not use the repository object.
    static QCoro::Task<QList<AttachmentRow>> readFiles(ApiOperations::RawGet rawGet, QString ids)
    {
        const QString listed = encodePathSegmentList(ids);
        QList<AttachmentRow> rows;
        // With no ids left after encoding there is nothing to ask for, and the route would end in
        // a bare slash.
        if (listed.isEmpty()) {
            co_return rows;
        }
        const Json body = co_await rawGet(QStringLiteral("/resource/oss/listByIds/") + listed, {});
        Envelope::ensureSuccess(body, QStringLiteral("获取报销附件失败"));
        const Json &data = JsonFields::member(body, "data");
        // After a successful envelope, data that is no list gives no files rather than an error,
        // and entries that are no objects are skipped.
        if (data.is_array()) {
            for (const Json &entry : data) {
                if (entry.is_object()) {
                    rows.append(AttachmentRow::fromUpload(OssResourceApi::entryFromJson(entry)));
                }
            }
        }
        co_return rows;
    }

    ApiOperations::RawGet m_rawGet;
};

} // namespace

std::shared_ptr<DesktopReimbursementRepository>
avReimbursementRepository(AvProjectManagementRepositories &adapter)
{
    return adapter.shared<DesktopReimbursementRepository>([&adapter] {
        // Only the raw read and the delete are filled in; a list call that needs another operation
        // would have to have it set here.
        ApiOperations operations;
        operations.rawGet = adapter.rawGetFunction();
        operations.del = adapter.generalDeleteFunction();
        return std::make_shared<AvReimbursementRepository>(DesktopReimbursementListApi(operations),
                                                           adapter.rawGetFunction());
    });
}
