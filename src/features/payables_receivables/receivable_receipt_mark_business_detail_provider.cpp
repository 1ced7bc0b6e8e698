/*
 * Loads a receipt mark with its three dictionaries and lays it out as an approval detail. fetch
 * starts the record and dictionary reads, waits for both and gathers the data; present turns that
 * data into titles, field sections and a table without further reads. Codes become labels through
 * the dictionaries, and missing texts become "-". The static registration at the end ties the pair
 * to its business type.
 */
#include "features/payables_receivables/receivable_receipt_mark_business_detail_provider.h"

#include "core/decimal.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/payables_receivables/payables_business_detail_rules.h"

#include <QtCore/QRegularExpression>

namespace Rules = BusinessDetailRules;
namespace Payables = PayablesBusinessDetailRules;

namespace {

using Payables::orDash;

QString appliedFlagLabel(const QString &flag)
{
    // Case and outer blanks do not count, so " y " reads as "Y". Any other flag is shown trimmed,
    // a blank one as "-".
    const QString normalized = flag.trimmed().toUpper();
    if (normalized == QLatin1String("Y")) {
        return QStringLiteral("已生效");
    }
    if (normalized == QLatin1String("N")) {
        return QStringLiteral("未生效");
    }
    return orDash(flag);
}

// Plain decimal text only: "nan", "inf" and exponent forms are shown as they are.
QString displayDecimal(const std::optional<QString> &text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("-");
    }
    // "1e5" leaves here unchanged, while "+12.5" matches and goes on to Decimal.
    if (!plainDecimal.match(trimmed).hasMatch()) {
        return trimmed;
    }
    // Text that matches the pattern but that Decimal cannot parse is shown as it came instead of
    // being dropped.
    const std::optional<Decimal> number = Decimal::parse(trimmed);
    return number ? number->toFixed2() : trimmed;
}

} // namespace

// The parameters are taken by value, so the coroutine's frame owns them across its awaits.
QCoro::Task<ReceivableReceiptMarkBusinessDetailData>
ReceivableReceiptMarkBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                           QString businessId)
{
    // The record and the dictionaries are all in flight before anything is awaited.
    QCoro::Task<Json> record = api.getReceivableReceiptMarkDetail(std::move(businessId));
    Rules::DictionaryReads dictionaries(readDictionary,
                                        {"erp_bill_status", "erp_approve_status", "erp_receipt_status"});

    // Both reads are settled before either failure is thrown, so a failed record does not abandon
    // the dictionary reads midway. When both fail, the record's failure is the one the caller
    // sees.
    Rules::Settled<Json> map = co_await Rules::settle(std::move(record));
    Rules::Settled<QList<QList<DictItem>>> items =
        co_await Rules::settle(Rules::DictionaryReads::collect(std::move(dictionaries)));
    if (map.failure) {
        std::rethrow_exception(map.failure);
    }
    if (items.failure) {
        std::rethrow_exception(items.failure);
    }
    ReceivableReceiptMarkBusinessDetailData data;
    data.detail = ReceivableReceiptMarkVo::fromJson(*map.value);
    // The positions follow the order of the codes given to DictionaryReads above: bill status,
    // approve status, receipt status. Reordering that list without these three lines would show
    // labels from the wrong dictionary.
    data.billStatusItems = (*items.value)[0];
    data.approveStatusItems = (*items.value)[1];
    data.receiptStatusItems = (*items.value)[2];
    co_return data;
}

BusinessDetailPresentation ReceivableReceiptMarkBusinessDetail::present(const Data &data)
{
    const ReceivableReceiptMarkVo &detail = data.detail;
    // Worked out once, because the metadata and the status section must show the same label.
    const QString applied = appliedFlagLabel(detail.appliedFlag);

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("标记回款详情");
    presentation.subtitle = QStringLiteral("标记回款");
    presentation.metadata.append({QStringLiteral("是否已生效"), applied});
    presentation.sections.append(
        {QStringLiteral("标记回款"),
         {Rules::amount(QStringLiteral("开票金额"), displayDecimal(detail.invoiceAmount)),
          Rules::amount(QStringLiteral("当前累计已回款金额"), displayDecimal(detail.receivedAmount)),
          Rules::amount(QStringLiteral("当前未回款金额"), displayDecimal(detail.unreceivedAmount))}});
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::plain(QStringLiteral("是否已生效"), applied),
          Rules::plain(QStringLiteral("生效时间"), orDash(Rules::dateTime(detail.appliedTime))),
          {QStringLiteral("单据状态"), Payables::dictLabel(data.billStatusItems, detail.status),
           BusinessDetailValueKind::status, Payables::billStatusTone(detail.status), false},
          Payables::approvalStatusField(detail.approveStatus, data.approveStatusItems)}});
    BusinessDetailFieldPresentation created =
        Rules::plain(QStringLiteral("创建时间"), orDash(Rules::dateTime(detail.createTime)));
    created.tone = BusinessDetailTone::muted;
    presentation.sections.append(
        {QStringLiteral("其他信息"),
         {Rules::plain(QStringLiteral("备注"), orDash(detail.remark), true), created}});
    // Without items the table is left out entirely, so no heading stands over an empty list.
    if (!detail.receiptItems.isEmpty()) {
        BusinessDetailTablePresentation table{
            QStringLiteral("项目回款状态"), {{QStringLiteral("回款状态"), 160}}, {}};
        for (const ReceiptMarkItemVo &item : detail.receiptItems) {
            // Each item gives one row, even without a code: it is then looked up as the empty text
            // and shows "-" when no label matches.
            table.rows.append(QStringList{
                Payables::dictLabel(data.receiptStatusItems, item.receiptStatus.value_or(QString()))});
        }
        presentation.tables.append(table);
    }
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto receivableReceiptMarkDetailRegistration =
    TodoBusinessDetailRegistration::of<ReceivableReceiptMarkBusinessDetail>(
        {AppBusinessType::receivableReceiptMark});

} // namespace
