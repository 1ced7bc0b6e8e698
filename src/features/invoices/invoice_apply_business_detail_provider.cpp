/*
 * Loads one invoice application for the approvals' detail view and lays it out as titled sections
 * and tables. fetch gathers the application and the two dictionaries into the data struct, and
 * present turns that struct into a presentation without any further reading. The table builders
 * describe their columns as title, width and a getter per row. A static registration object at the
 * end ties the pair to the invoice application business type.
 */
#include "features/invoices/invoice_apply_business_detail_provider.h"

#include "features/approvals/business/business_detail_table_columns.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace Rules = BusinessDetailRules;

namespace {

// An unknown code is shown as it came, so a new stage stays visible before it gets a name here:
// "middle" gives "中期款", while "other" gives "other" and empty text stays empty.
QString invoiceStageName(const QString &code)
{
    if (code == QLatin1String("advance")) {
        return QStringLiteral("预付款");
    }
    if (code == QLatin1String("middle")) {
        return QStringLiteral("中期款");
    }
    if (code == QLatin1String("final")) {
        return QStringLiteral("尾款");
    }
    if (code == QLatin1String("all_issued")) {
        return QStringLiteral("全款");
    }
    return code;
}

BusinessDetailTablePresentation relationTable(const QList<InvoiceProjectRelationVo> &relations)
{
    using Relation = InvoiceProjectRelationVo;
    // Makes a column getter out of a member pointer, so the four columns share one dash rule. The
    // pointer is captured by value because the getter is used after this lambda has returned.
    const auto dashed = [](QString Relation::*member) {
        return [member](const Relation &relation) { return Rules::orDash(relation.*member); };
    };
    return businessDetailTable<Relation>(
        QStringLiteral("项目明细"),
        {{QStringLiteral("项目名称"), 120, dashed(&Relation::projectNameSnapshot)},
         {QStringLiteral("客户名称"), 110, dashed(&Relation::clientNameSnapshot)},
         {QStringLiteral("客户负责人"), 95, dashed(&Relation::clientPrincipalSnapshot)},
         {QStringLiteral("项目负责人"), 95, dashed(&Relation::projectManagerNameSnapshot)}},
        relations);
}

BusinessDetailTablePresentation lineTable(const QList<InvoiceItem> &lines)
{
    // Two titles are easily mixed up: "开票类别" shows invoiceType and "开票类型" shows invoiceStage. In
    // the remark column the dash stands for an absent remark only; one that is present but empty
    // stays empty.
    return businessDetailTable<InvoiceItem>(
        QStringLiteral("开票明细"),
        {{QStringLiteral("开票项目"), 120, [](const InvoiceItem &line) { return line.invoiceItem; }},
         {QStringLiteral("金额"), 80, [](const InvoiceItem &line) { return line.invoiceAmount; }},
         {QStringLiteral("开票类别"), 75,
          [](const InvoiceItem &line) { return Rules::invoiceTypeName(line.invoiceType); }},
         {QStringLiteral("开票类型"), 75,
          [](const InvoiceItem &line) { return invoiceStageName(line.invoiceStage); }},
         {QStringLiteral("税点"), 60,
          [](const InvoiceItem &line) { return Rules::taxRateLabel(line.taxRate); }},
         {QStringLiteral("备注"), 95,
          [](const InvoiceItem &line) { return line.remark.value_or(QStringLiteral("-")); }}},
        lines);
}

} // namespace

QCoro::Task<InvoiceApplyBusinessDetailData>
InvoiceApplyBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                  QString businessId)
{
    // Awaited before the dictionaries are asked for, so a failed detail read ends the fetch
    // without starting them.
    const Json map = co_await api.getInvoiceDetail(std::move(businessId));
    InvoiceApplyBusinessDetailData data;
    data.application = InvoiceApplyDetailVo::fromJson(map);

    // The order of these codes fixes the indexes used below: the apply types are items[0] and the
    // approval states items[1]. Adding or moving a code means changing the indexes with it.
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_invoice_apply_type", "erp_approve_status"});
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    data.applyTypeItems = items[0];
    data.approveStatusItems = items[1];
    co_return data;
}

// Works on the fetched data alone, so the same data gives the same layout. The invoice title
// appears twice, as the subtitle and as a row of the first section.
BusinessDetailPresentation InvoiceApplyBusinessDetail::present(const Data &data)
{
    const InvoiceApplyDetailVo &application = data.application;

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("发票申请详情");
    presentation.subtitle = application.invoiceTitle;
    presentation.sections.append(
        {QStringLiteral("批次基础信息"),
         {Rules::plain(QStringLiteral("申请人"), application.createByName),
          Rules::plain(QStringLiteral("类型"), Rules::label(data.applyTypeItems, application.applyType)),
          Rules::plain(QStringLiteral("开票抬头"), application.invoiceTitle),
          Rules::plain(QStringLiteral("税号"), application.taxNo),
          Rules::plain(QStringLiteral("开户行"), application.bankName),
          Rules::plain(QStringLiteral("银行账户"), application.bankAccount),
          Rules::plain(QStringLiteral("联系电话"), application.phone)}});
    // The amount and the approval state go through their own row builders instead of the plain
    // one; the state's text is worked out from its code and the dictionary read in fetch.
    presentation.sections.append(
        {QStringLiteral("汇总信息"),
         {Rules::amount(QStringLiteral("开票金额"), application.invoiceAmount),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(application.approveStatus, data.approveStatusItems)),
          Rules::plain(QStringLiteral("备注"), application.remark)}});
    // An empty list adds no table at all instead of a bare header. The presentation therefore
    // carries none, one or two tables, with the projects ahead of the lines when both are there.
    if (!application.relationItems.isEmpty()) {
        presentation.tables.append(relationTable(application.relationItems));
    }
    if (!application.items.isEmpty()) {
        presentation.tables.append(lineTable(application.items));
    }
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto invoiceApplyDetailRegistration =
    TodoBusinessDetailRegistration::of<InvoiceApplyBusinessDetail>({AppBusinessType::invoiceApply});

} // namespace
