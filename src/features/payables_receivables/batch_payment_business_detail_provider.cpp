#include "features/payables_receivables/batch_payment_business_detail_provider.h"

#include "core/text_values.h"
#include "core/time/app_time_formatter.h"
#include "features/approvals/business/business_detail_table_columns.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/payables_receivables/payables_business_detail_rules.h"

namespace Rules = BusinessDetailRules;
namespace Payables = PayablesBusinessDetailRules;

namespace {

using Payables::orDash;

// Expects a kind already trimmed and lowercased, as present makes it. It is also the gate for
// pageTitle and tableFor, whose last branch takes any other kind to be "payable"; a new kind needs
// adding in all three.
bool isSupportedBusinessType(const QString &kind)
{
    return kind == QLatin1String("wage") || kind == QLatin1String("performance") ||
           kind == QLatin1String("reimbursement") || kind == QLatin1String("payable");
}

// Shows nothing of the record itself, since its lines could not be matched to a set of columns.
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
    // Reached only for "payable", because present turns unknown kinds away first.
    return QStringLiteral("挂账批量付款详情");
}

// Blank texts are skipped like missing ones: payee names of "  " and a business name of "三月工资"
// give "三月工资". The fixed text keeps the subtitle from being empty.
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
    // A single dash replaces the pair only when both counts are missing. With 20 normal shifts and
    // no overtime count the cell reads "正常 20 / 加班 -".
    if (normal == QLatin1String("-") && overtime == QLatin1String("-")) {
        return QStringLiteral("-");
    }
    return QStringLiteral("正常 ") + normal + QStringLiteral(" / 加班 ") + overtime;
}

QString businessDateText(const BatchPaymentDetailItemVo &line)
{
    // Being set decides, not the content: a businessDateText that is present but blank is still
    // taken over businessDate.
    const std::optional<QString> date = line.businessDateText ? line.businessDateText : line.businessDate;
    return orDash(AppTimeFormatter::businessDate(date.value_or(QString())));
}

// The server's own wording wins over the code. Without it " Project " is trimmed and lowercased to
// match "project" and reads "项目挂账", while an unknown code is shown as it came.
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

using Column = BusinessDetailTableColumn<BatchPaymentDetailItemVo>;
using Line = BatchPaymentDetailItemVo;

// A column of a line's optional text, "-" when it has none.
Column dashed(const char *label, double width, std::optional<QString> Line::*member)
{
    // The member pointer is captured by value, so the column does not depend on this call's
    // arguments once it is returned. The labels are narrow literals with Chinese text, hence
    // fromUtf8.
    return {QString::fromUtf8(label), width, [member](const Line &line) { return orDash(line.*member); }};
}

// Takes a plain function pointer, so a cell function can use nothing but the line it is given.
Column computed(const char *label, double width, QString (*cell)(const Line &line))
{
    return {QString::fromUtf8(label), width, cell};
}

BusinessDetailTablePresentation tableFor(const QString &kind, const QList<BatchPaymentDetailItemVo> &lines)
{
    if (kind == QLatin1String("wage")) {
        return businessDetailTable<Line>(
            QStringLiteral("工资明细"),
            {dashed("姓名", 64, &Line::userName), dashed("项目", 100, &Line::projectNameSnapshot),
             computed("班数", 95, &shiftText), dashed("工资金额", 82, &Line::amount),
             computed("报工日期", 90, &businessDateText), dashed("备注", 100, &Line::remark)},
            lines);
    }
    // The people's lines of performance pay and reimbursements read alike.
    if (kind == QLatin1String("performance") || kind == QLatin1String("reimbursement")) {
        // Only the table title and the amount and date labels differ between the two kinds; the
        // columns and the fields they read are the same.
        const bool performance = kind == QLatin1String("performance");
        return businessDetailTable<Line>(
            performance ? QStringLiteral("绩效明细") : QStringLiteral("报销明细"),
            {dashed("姓名", 64, &Line::userName), dashed("项目", 110, &Line::projectNameSnapshot),
             dashed(performance ? "绩效金额" : "报销金额", 84, &Line::amount),
             computed(performance ? "结算日期" : "报销日期", 90, &businessDateText),
             dashed("备注", 110, &Line::remark)},
            lines);
    }
    // The payable table. The payee falls back to the line's user name and the payment amount to
    // its general amount, but only when the first is unset; one that is set but blank does not
    // trigger the fallback.
    return businessDetailTable<Line>(
        QStringLiteral("挂账付款明细"),
        {{QStringLiteral("收款人"), 78,
          [](const Line &line) { return orDash(line.payeeName ? line.payeeName : line.userName); }},
         computed("挂账类型", 84, &payableTypeText),
         dashed("供应商", 100, &Line::supplierName),
         dashed("银行账号", 110, &Line::bankAccount),
         dashed("开户行", 100, &Line::bankName),
         dashed("项目", 105, &Line::projectNameSnapshot),
         {QStringLiteral("付款金额"), 84,
          [](const Line &line) { return orDash(line.paymentAmount ? line.paymentAmount : line.amount); }},
         dashed("备注", 100, &Line::remark)},
        lines);
}

} // namespace

QCoro::Task<BatchPaymentBusinessDetailData>
BatchPaymentBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                  QString businessId)
{
    // The record and the dictionaries are all in flight before anything is awaited.
    QCoro::Task<Json> record = api.getBatchPaymentDetail(std::move(businessId));
    // The order of these names fixes the indexes used below: bill status is 0, approval status is
    // 1.
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_bill_status", "erp_approve_status"});

    // Both results are collected before either failure is raised, so an error in the record does
    // not leave the dictionary reads unawaited.
    Rules::Settled<Json> map = co_await Rules::settle(std::move(record));
    Rules::Settled<QList<QList<DictItem>>> items =
        co_await Rules::settle(Rules::DictionaryReads::collect(std::move(dictionaries)));
    // The record's failure goes first: when both failed, the caller sees that one and the
    // dictionaries' error is dropped.
    if (map.failure) {
        std::rethrow_exception(map.failure);
    }
    if (items.failure) {
        std::rethrow_exception(items.failure);
    }
    BatchPaymentBusinessDetailData data;
    data.detail = BatchPaymentDetailVo::fromJson(*map.value);
    // Safe to dereference only after both failure checks above.
    data.billStatusItems = (*items.value)[0];
    data.approveStatusItems = (*items.value)[1];
    co_return data;
}

BusinessDetailPresentation BatchPaymentBusinessDetail::present(const Data &data)
{
    const BatchPaymentDetailVo &detail = data.detail;
    // The type is matched without regard to case or outer spaces, so " Wage " is handled as
    // "wage".
    const QString kind = detail.businessType.trimmed().toLower();
    if (!isSupportedBusinessType(kind)) {
        return unsupportedPresentation();
    }

    BusinessDetailSectionPresentation batch{QStringLiteral("付款批次"), {}};
    // Writes into batch by reference, so its calls and the other appends must all come before
    // batch is copied into the presentation's sections.
    const auto addWhenText = [&batch](const char *label, const std::optional<QString> &value) {
        const QString trimmed = trimmedText(value);
        if (!trimmed.isEmpty()) {
            batch.fields.append(Rules::plain(QString::fromUtf8(label), trimmed));
        }
    };
    addWhenText("业务名称", detail.businessName);
    addWhenText("人员摘要", detail.payeeNames);
    addWhenText("项目摘要", detail.projectNames);
    // Tests whether a count was given, not its value, so a count of 0 is still shown. The text is
    // kept because the page's metadata repeats it.
    const std::optional<QString> itemCount =
        detail.itemCount ? std::optional<QString>(QString::number(*detail.itemCount)) : std::nullopt;
    if (itemCount) {
        batch.fields.append(Rules::plain(QStringLiteral("明细条数"), *itemCount));
    }
    // Unlike the optional fields around it, the total is always listed, with a dash when the
    // record has none.
    batch.fields.append(Rules::amount(QStringLiteral("合计金额"), orDash(detail.totalAmount)));
    if (!trimmedText(detail.createTime).isEmpty()) {
        BusinessDetailFieldPresentation created =
            Rules::plain(QStringLiteral("创建时间"), Rules::dateTime(detail.createTime));
        created.tone = BusinessDetailTone::muted;
        batch.fields.append(created);
    }

    // The dash stands in only for the label lookup; the tone is worked out from the original
    // optional status.
    const QString status = detail.status.value_or(QStringLiteral("-"));
    BusinessDetailSectionPresentation states{
        QStringLiteral("状态信息"),
        {{QStringLiteral("单据状态"), Payables::dictLabel(data.billStatusItems, status),
          BusinessDetailValueKind::status, Payables::billStatusTone(detail.status), false},
         Payables::approvalStatusField(detail.approveStatus, data.approveStatusItems)}};

    BusinessDetailPresentation presentation;
    presentation.title = pageTitle(kind);
    // Who is paid says more than the batch's name, so the payees come first when both are present.
    presentation.subtitle = firstText({detail.payeeNames, detail.businessName});
    if (itemCount) {
        presentation.metadata.append({QStringLiteral("明细条数"), *itemCount});
    }
    presentation.sections = {batch, states};
    // A remark of only spaces trims to nothing and adds no section.
    const QString remark = trimmedText(detail.remark);
    if (!remark.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("其他信息"), {Rules::plain(QStringLiteral("备注"), remark, true)}});
    }
    // Without lines the page has no table at all, not an empty one with headers.
    if (!detail.detailList.isEmpty()) {
        presentation.tables.append(tableFor(kind, detail.detailList));
    }
    return presentation;
}

namespace {

// What a batch shows depends on the kind its record names, not on which of the five types asked:
// one provider serves them all.
const auto batchPaymentDetailRegistration = TodoBusinessDetailRegistration::of<BatchPaymentBusinessDetail>(
    {AppBusinessType::wagePayment, AppBusinessType::performancePayment,
     AppBusinessType::batchReimbursementPayment, AppBusinessType::supplierPayablePayment,
     AppBusinessType::batchPayment});

} // namespace
