/*
 * Loads the labels of the invoice and receipt statuses from the system dictionaries. Both public
 * loads differ only in the dictionary type and run through the same reader, which uses a GET
 * operation of its own beside the project routes.
 */
#include "features/projects/desktop_project_list_repository.h"

#include "core/dict/dict_item.h"
#include "core/errors.h"

namespace {

// The parameters are taken by value because the coroutine uses dictType again after the await,
// when the caller's strings may be gone.
QCoro::Task<DesktopStatusLabels> readDictionary(ApiGetOperation get, QString dictType)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/dict/data/type/") + dictType);
    if (!response.success) {
        // The service's own message wins; a blank one is replaced by a text that names the
        // dictionary type.
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? QStringLiteral("获取字典失败: ") + dictType : message,
                           std::nullopt, response.code);
    }
    DesktopStatusLabels labels;
    // A successful answer without an array counts as an empty dictionary, not as a failure.
    if (!response.data.is_array()) {
        co_return labels;
    }
    for (const Json &entry : response.data) {
        if (!entry.is_object()) {
            continue;
        }
        const DictItem item = DictItem::fromJson(entry);
        const QString code = item.value.trimmed();
        const QString label = item.label.trimmed();
        // Code and label are trimmed first, so an entry with only blanks in either is dropped,
        // while " 1 " is stored under "1".
        if (!code.isEmpty() && !label.isEmpty()) {
            putStatusLabel(labels, code, label);
        }
    }
    co_return labels;
}

} // namespace

DesktopProjectListRepository::DesktopProjectListRepository(std::optional<DesktopProjectListApi> api,
                                                           ApiGetOperation dictionaryGet)
    : PagedListRepository(std::move(api))
    , m_dictionaryGet(std::move(dictionaryGet))
{}

DesktopProjectListRepository::~DesktopProjectListRepository() = default;

QCoro::Task<DesktopStatusLabels> DesktopProjectListRepository::loadInvoiceStatusLabels() const
{
    return loadStatusLabels(QStringLiteral("erp_invoice_status"));
}

QCoro::Task<DesktopStatusLabels> DesktopProjectListRepository::loadReceiptStatusLabels() const
{
    return loadStatusLabels(QStringLiteral("erp_receipt_status"));
}

QCoro::Task<DesktopStatusLabels> DesktopProjectListRepository::loadStatusLabels(QString dictType) const
{
    return readDictionary(m_dictionaryGet, std::move(dictType));
}
