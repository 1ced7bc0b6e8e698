/*
 * Turns raw record values into the texts, tones and field presentations of a business detail, and
 * gathers the dictionaries and files that go with it. Codes become labels through dictionary items
 * or fixed mappings, and an unknown code is mostly passed through so that it stays visible. The
 * field builders pair such texts with a value kind and tone. Dictionary reads are begun by
 * constructing DictionaryReads and gathered by handing that object to collect.
 */
#include "features/approvals/todo/business_details/business_detail_rules.h"

#include "core/dict/dict_cache.h"
#include "core/money_amount.h"
#include "core/time/app_time_formatter.h"
#include "features/approvals/shared/approval_status_vocabulary.h"

namespace BusinessDetailRules {

BusinessDetailDictionaryReader cachedDictionaries()
{
    return [](QString type) { return DictCache::instance().get(std::move(type)); };
}

QCoro::Task<QList<OssFileVo>> loadAttachments(TodoApi api, std::optional<QString> ids)
{
    // Missing, empty and blank ids all end in an empty list without a request.
    const QString trimmed = ids.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        co_return QList<OssFileVo>();
    }
    QList<OssFileVo> files;
    try {
        files = co_await api.listOssFiles(trimmed);
    } catch (...) {
        // The detail still shows without the files.
        files.clear();
    }
    co_return files;
}

// The first matching item wins when values repeat; a code without a match is returned as its own
// label.
QString label(const QList<DictItem> &items, const QString &code)
{
    for (const DictItem &item : items) {
        if (item.value == code) {
            return item.label;
        }
    }
    return code;
}

QString approvalStatusText(const QString &code, const QList<DictItem> &approveStatusItems)
{
    // For a code the dictionary lacks, label hands back the code, so approvalResult then gets the
    // code in both arguments.
    return ApprovalStatusVocabulary::approvalResult(code, label(approveStatusItems, code)).label;
}

BusinessDetailFieldPresentation plain(QString label, QString value, bool fullWidth)
{
    return {std::move(label), std::move(value), BusinessDetailValueKind::plain, BusinessDetailTone::normal,
            fullWidth};
}

BusinessDetailFieldPresentation amount(QString label, QString value)
{
    return {std::move(label), MoneyAmount::displayText(value), BusinessDetailValueKind::amount,
            BusinessDetailTone::normal, false};
}

BusinessDetailFieldPresentation status(QString label, QString value)
{
    // The tone is read from the label text, and must be taken before value is moved into the
    // result.
    const BusinessDetailTone tone = businessDetailToneOf(ApprovalStatusVocabulary::toneOfLabel(value));
    return {std::move(label), std::move(value), BusinessDetailValueKind::status, tone, false};
}

QString date(const std::optional<QString> &text)
{
    // A missing date gives an empty text, not a dash; orDash adds that.
    return text ? AppTimeFormatter::businessDate(*text) : QString();
}

QString dateTime(const std::optional<QString> &text)
{
    return text ? AppTimeFormatter::businessDateTime(*text) : QString();
}

QString orDash(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

QString taxRateLabel(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("0%");
    }
    // "13" becomes "13%", while "none" means no rate and differs from an empty text, which counts
    // as "0%".
    return text == QLatin1String("none") ? QStringLiteral("无") : text + QLatin1Char('%');
}

QString invoiceTypeName(const QString &code)
{
    if (code == QLatin1String("special")) {
        return QStringLiteral("专票");
    }
    if (code == QLatin1String("normal")) {
        return QStringLiteral("普票");
    }
    if (code == QLatin1String("not_required")) {
        return QStringLiteral("无需发票");
    }
    return code;
}

QString paymentStatusLabel(const QString &code)
{
    if (code == QLatin1String("unpaid")) {
        return QStringLiteral("未支付");
    }
    if (code == QLatin1String("paid")) {
        return QStringLiteral("已支付");
    }
    return code;
}

QList<BusinessDetailAttachmentPresentation> attachments(const QList<OssFileVo> &files)
{
    QList<BusinessDetailAttachmentPresentation> result;
    result.reserve(files.size());
    for (const OssFileVo &file : files) {
        result.append({file.ossId, file.fileName, file.url, file.fileSuffix});
    }
    return result;
}

DictionaryReads::DictionaryReads(const BusinessDetailDictionaryReader &read,
                                 const std::vector<const char *> &types)
{
    // Each reader call hands back a task, stored in the order of types, which collect preserves.
    m_reads.reserve(types.size());
    for (const char *type : types) {
        m_reads.push_back(read(QString::fromLatin1(type)));
    }
}

// Taking reads by value keeps the tasks alive in the coroutine's own frame while it is suspended.
QCoro::Task<QList<QList<DictItem>>> DictionaryReads::collect(DictionaryReads reads)
{
    std::vector<Settled<QList<DictItem>>> settled;
    settled.reserve(reads.m_reads.size());
    for (QCoro::Task<QList<DictItem>> &read : reads.m_reads) {
        // Failures are stored instead of thrown here, so the loop goes on to await the remaining
        // reads. If the second of three fails, the third is still awaited before the rethrow
        // below.
        settled.push_back(co_await settle(std::move(read)));
    }
    QList<QList<DictItem>> items;
    items.reserve(qsizetype(settled.size()));
    for (Settled<QList<DictItem>> &entry : settled) {
        // With several failures, the earliest in request order is the one thrown, and no partial
        // list is returned.
        if (entry.failure) {
            std::rethrow_exception(entry.failure);
        }
        items.append(std::move(*entry.value));
    }
    co_return items;
}

} // namespace BusinessDetailRules
