#include "features/payables_receivables/batch_payment_business_detail_provider.h"

#include "core/time/app_time_formatter.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/payables_receivables/payables_business_detail_rules.h"

namespace Rules = BusinessDetailRules;
namespace Payables = PayablesBusinessDetailRules;

namespace {

using Payables::orDash;

bool isSupportedBusinessType(const QString &kind)
{
    return kind == QLatin1String("wage") || kind == QLatin1String("performance") ||
           kind == QLatin1String("reimbursement") || kind == QLatin1String("payable");
}

BusinessDetailPresentation unsupportedPresentation()
{
    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("批量付款详情");
    presentation.subtitle = QStringLiteral("批量付款");
    presentation.sections.append(
        {QStringLiteral("批量付款详情"),
         {Rules::plain(QStringLiteral("说明"), QStringLiteral("暂不支持的批量付款类型"))}});
    return presentation;
}

QString trimmedText(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

QString pageTitle(const QString &kind)
{
    if (kind == QLatin1String("wage")) {
        return QStringLiteral("工资批量付款详情");
    }
    if (kind == QLatin1String("performance")) {
        return QStringLiteral("绩效批量付款详情");
    }
    if (kind == QLatin1String("reimbursement")) {
        return QStringLiteral("报销批量付款详情");
    }
    return QStringLiteral("挂账批量付款详情");
}

QString firstText(std::initializer_list<std::optional<QString>> texts)
{
    for (const std::optional<QString> &text : texts) {
        const QString trimmed = trimmedText(text);
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QStringLiteral("批量付款");
}

QString shiftText(const BatchPaymentDetailItemVo &line)
{
    const QString normal = orDash(line.normalShiftCount);
    const QString overtime = orDash(line.overtimeShiftCount);
    if (normal == QLatin1String("-") && overtime == QLatin1String("-")) {
        return QStringLiteral("-");
    }
    return QStringLiteral("正常 ") + normal + QStringLiteral(" / 加班 ") + overtime;
}

QString businessDateText(const BatchPaymentDetailItemVo &line)
{
    const std::optional<QString> date = line.businessDateText ? line.businessDateText : line.businessDate;
    return orDash(AppTimeFormatter::businessDate(date.value_or(QString())));
}

QString payableTypeText(const BatchPaymentDetailItemVo &line)
{
    const QString own = trimmedText(line.payableTypeText);
    if (!own.isEmpty()) {
        return own;
    }
    const QString code = trimmedText(line.payableType).toLower();
    if (code == QLatin1String("project")) {
        return QStringLiteral("项目挂账");
    }
    if (code == QLatin1String("admin")) {
        return QStringLiteral("综合挂账");
    }
    return orDash(line.payableType);
}

QList<BusinessDetailTableColumnPresentation>
columnsOf(std::initializer_list<std::pair<const char *, double>> columns)
{
    QList<BusinessDetailTableColumnPresentation> result;
    for (const auto &[label, width] : columns) {
        result.append({QString::fromUtf8(label), width});
    }
    return result;
}

// The people's lines of performance pay and reimbursements read alike.
QStringList personRow(const BatchPaymentDetailItemVo &line)
{
    return {orDash(line.userName), orDash(line.projectNameSnapshot), orDash(line.amount),
            businessDateText(line), orDash(line.remark)};
}

BusinessDetailTablePresentation tableFor(const QString &kind, const QList<BatchPaymentDetailItemVo> &lines)
{
    BusinessDetailTablePresentation table;
    if (kind == QLatin1String("wage")) {
        table.title = QStringLiteral("工资明细");
        table.columns = columnsOf(
            {{"姓名", 64}, {"项目", 100}, {"班数", 95}, {"工资金额", 82}, {"报工日期", 90}, {"备注", 100}});
        for (const BatchPaymentDetailItemVo &line : lines) {
            table.rows.append({orDash(line.userName), orDash(line.projectNameSnapshot), shiftText(line),
                               orDash(line.amount), businessDateText(line), orDash(line.remark)});
        }
    } else if (kind == QLatin1String("performance") || kind == QLatin1String("reimbursement")) {
        const bool performance = kind == QLatin1String("performance");
        table.title = performance ? QStringLiteral("绩效明细") : QStringLiteral("报销明细");
        table.columns =
            performance
                ? columnsOf({{"姓名", 64}, {"项目", 110}, {"绩效金额", 84}, {"结算日期", 90}, {"备注", 110}})
                : columnsOf({{"姓名", 64}, {"项目", 110}, {"报销金额", 84}, {"报销日期", 90}, {"备注", 110}});
        for (const BatchPaymentDetailItemVo &line : lines) {
            table.rows.append(personRow(line));
        }
    } else {
        table.title = QStringLiteral("挂账付款明细");
        table.columns = columnsOf({{"收款人", 78},
                                   {"挂账类型", 84},
                                   {"供应商", 100},
                                   {"银行账号", 110},
                                   {"开户行", 100},
                                   {"项目", 105},
                                   {"付款金额", 84},
                                   {"备注", 100}});
        for (const BatchPaymentDetailItemVo &line : lines) {
            table.rows.append({orDash(line.payeeName ? line.payeeName : line.userName), payableTypeText(line),
                               orDash(line.supplierName), orDash(line.bankAccount), orDash(line.bankName),
                               orDash(line.projectNameSnapshot),
                               orDash(line.paymentAmount ? line.paymentAmount : line.amount),
                               orDash(line.remark)});
        }
    }
    return table;
}

} // namespace

BatchPaymentBusinessDetailDataSource::BatchPaymentBusinessDetailDataSource(
    TodoApi api, BusinessDetailDictionaryReader readDictionary)
    : m_api(std::move(api))
    , m_readDictionary(std::move(readDictionary))
{}

QCoro::Task<BatchPaymentBusinessDetailData>
BatchPaymentBusinessDetailDataSource::fetch(QString businessId) const
{
    return run(m_api, m_readDictionary, std::move(businessId));
}

QCoro::Task<BatchPaymentBusinessDetailData>
BatchPaymentBusinessDetailDataSource::run(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                          QString businessId)
{
    // The record and the dictionaries are all in flight before anything is awaited.
    QCoro::Task<Json> record = api.getBatchPaymentDetail(std::move(businessId));
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_bill_status", "erp_approve_status"});

    Rules::Settled<Json> map = co_await Rules::settle(std::move(record));
    Rules::Settled<QList<QList<DictItem>>> items =
        co_await Rules::settle(Rules::DictionaryReads::collect(std::move(dictionaries)));
    if (map.failure) {
        std::rethrow_exception(map.failure);
    }
    if (items.failure) {
        std::rethrow_exception(items.failure);
    }
    BatchPaymentBusinessDetailData data;
    data.detail = BatchPaymentDetailVo::fromJson(*map.value);
    data.billStatusItems = (*items.value)[0];
    data.approveStatusItems = (*items.value)[1];
    co_return data;
}

std::shared_ptr<const BatchPaymentBusinessDetailPresenter> BatchPaymentBusinessDetailPresenter::shared()
{
    static const auto presenter = std::make_shared<const BatchPaymentBusinessDetailPresenter>();
    return presenter;
}

BusinessDetailPresentation
BatchPaymentBusinessDetailPresenter::present(const BatchPaymentBusinessDetailData &data) const
{
    const BatchPaymentDetailVo &detail = data.detail;
    const QString kind = detail.businessType.trimmed().toLower();
    if (!isSupportedBusinessType(kind)) {
        return unsupportedPresentation();
    }

    BusinessDetailSectionPresentation batch{QStringLiteral("付款批次"), {}};
    const auto addWhenText = [&batch](const char *label, const std::optional<QString> &value) {
        const QString trimmed = trimmedText(value);
        if (!trimmed.isEmpty()) {
            batch.fields.append(Rules::plain(QString::fromUtf8(label), trimmed));
        }
    };
    addWhenText("业务名称", detail.businessName);
    addWhenText("人员摘要", detail.payeeNames);
    addWhenText("项目摘要", detail.projectNames);
    const std::optional<QString> itemCount =
        detail.itemCount ? std::optional<QString>(QString::number(*detail.itemCount)) : std::nullopt;
    if (itemCount) {
        batch.fields.append(Rules::plain(QStringLiteral("明细条数"), *itemCount));
    }
    batch.fields.append(Rules::amount(QStringLiteral("合计金额"), orDash(detail.totalAmount)));
    if (!trimmedText(detail.createTime).isEmpty()) {
        BusinessDetailFieldPresentation created =
            Rules::plain(QStringLiteral("创建时间"), Rules::dateTime(detail.createTime));
        created.tone = BusinessDetailTone::muted;
        batch.fields.append(created);
    }

    const QString status = detail.status.value_or(QStringLiteral("-"));
    BusinessDetailSectionPresentation states{
        QStringLiteral("状态信息"),
        {{QStringLiteral("单据状态"), Payables::dictLabel(data.billStatusItems, status),
          BusinessDetailValueKind::status, Payables::billStatusTone(detail.status), false},
         Payables::approvalStatusField(detail.approveStatus, data.approveStatusItems)}};

    BusinessDetailPresentation presentation;
    presentation.title = pageTitle(kind);
    presentation.subtitle = firstText({detail.payeeNames, detail.businessName});
    if (itemCount) {
        presentation.metadata.append({QStringLiteral("明细条数"), *itemCount});
    }
    presentation.sections = {batch, states};
    const QString remark = trimmedText(detail.remark);
    if (!remark.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("其他信息"), {Rules::plain(QStringLiteral("备注"), remark, true)}});
    }
    if (!detail.detailList.isEmpty()) {
        presentation.tables.append(tableFor(kind, detail.detailList));
    }
    return presentation;
}

BatchPaymentBusinessDetailProvider::BatchPaymentBusinessDetailProvider(
    TodoApi api, BusinessDetailDictionaryReader readDictionary)
    : m_provider(std::make_shared<const BatchPaymentBusinessDetailDataSource>(std::move(api),
                                                                              std::move(readDictionary)),
                 BatchPaymentBusinessDetailPresenter::shared())
{}

QCoro::Task<BusinessDetailPresentation> BatchPaymentBusinessDetailProvider::load(QString businessId) const
{
    return m_provider.load(std::move(businessId));
}

namespace {

// What a batch shows depends on the kind its record names, not on which of the five types asked:
// one provider serves them all.
const TodoBusinessDetailRegistration
    batchPaymentDetailRegistration({AppBusinessType::wagePayment, AppBusinessType::performancePayment,
                                    AppBusinessType::batchReimbursementPayment,
                                    AppBusinessType::supplierPayablePayment, AppBusinessType::batchPayment},
                                   [](TodoApi api, BusinessDetailDictionaryReader readDictionary) {
                                       return std::make_shared<const BatchPaymentBusinessDetailProvider>(
                                           std::move(api), std::move(readDictionary));
                                   });

} // namespace
