#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_presentation.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/oss_file_vo.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

// The dictionary read of the business detail data sources: the items of one dictionary type.
using BusinessDetailDictionaryReader = std::function<QCoro::Task<QList<DictItem>>(QString type)>;

// What the business detail providers of the approval detail have in common.
namespace BusinessDetailRules {

// The process-wide dictionary cache's read.
BusinessDetailDictionaryReader cachedDictionaries();

// The files of comma-separated object-storage ids; blank ids send nothing, and a failed list read
// gives no files rather than failing the detail.
QCoro::Task<QList<OssFileVo>> loadAttachments(TodoApi api, std::optional<QString> ids);

// The label of the first item whose value is exactly the code, else the code itself.
QString label(const QList<DictItem> &items, const QString &code);
// The approval result's label for the record's code and its "erp_approve_status" label.
QString approvalStatusText(const QString &code, const QList<DictItem> &approveStatusItems);

BusinessDetailFieldPresentation plain(QString label, QString value, bool fullWidth = false);
BusinessDetailFieldPresentation amount(QString label, QString value);
// Toned by what the text says.
BusinessDetailFieldPresentation status(QString label, QString value);

// YYYY-MM-DD; absent gives empty text, an unreadable text itself trimmed.
QString date(const std::optional<QString> &text);
// YYYY-MM-DD HH:mm; absent gives empty text, an unreadable text itself trimmed.
QString dateTime(const std::optional<QString> &text);
// The trimmed text, or "-" when blank.
QString orDash(const QString &text);
// "none" is "无", any other rate gets "%"; a blank rate is none given and shows "0%".
QString taxRateLabel(const QString &text);
QString invoiceTypeName(const QString &code);
QString paymentStatusLabel(const QString &code);

// One attachment per file, in the order listed.
QList<BusinessDetailAttachmentPresentation> attachments(const QList<OssFileVo> &files);

// The end of one of several reads started together: its value, or its failure kept for later.
template <typename T>
struct Settled
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// Awaits a running read without throwing, so the reads started with it can still be awaited.
template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> result;
    try {
        result.value.emplace(co_await std::move(task));
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

// The dictionary reads of one detail, all started when this is made.
class DictionaryReads final
{
public:
    DictionaryReads(const BusinessDetailDictionaryReader &read, const std::vector<const char *> &types);
    DictionaryReads(DictionaryReads &&) = default;
    DictionaryReads &operator=(DictionaryReads &&) = default;

    // The items of every type, in the order asked. Every read is awaited to its end before the first
    // failure (in that order) is thrown, so nothing started with it is left running.
    static QCoro::Task<QList<QList<DictItem>>> collect(DictionaryReads reads);

private:
    std::vector<QCoro::Task<QList<DictItem>>> m_reads;
};

// The reads of a detail made of one record, its dictionaries and its files: the record by the
// TodoApi's `Data::read`, read into `data.*Data::record` by its type's fromJson, then the dictionaries
// of `Data::dictionaries` (each a type and the member its items go to) and the files of the record's
// `attachmentUrl`, all started together. Defined in business_detail_fetch.h, instantiated beside the
// detail's presentation.
template <typename Data>
QCoro::Task<Data> fetchRecordDetail(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                    QString businessId);

} // namespace BusinessDetailRules
