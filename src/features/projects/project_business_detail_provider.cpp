/*
 * Loads a project for the approval detail and lays it out as titled sections. fetch gathers the
 * record, its attachments and its dictionaries into one data value; present then builds the view
 * from that value alone, without further requests. The registration at the end ties both to the
 * project business type.
 */
#include "features/projects/project_business_detail_provider.h"

#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace Rules = BusinessDetailRules;

QCoro::Task<ProjectBusinessDetailData>
ProjectBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary, QString businessId)
{
    // The record has to arrive first, because its attachmentUrl holds the ids that the attachment
    // read needs.
    const Json map = co_await api.getProjectDetail(std::move(businessId));
    ProjectBusinessDetailData data;
    data.project = ProjectDetailVo::fromJson(map);

    // Every read starts here; the awaits below only collect them.
    QCoro::Task<QList<OssFileVo>> files = Rules::loadAttachments(api, data.project.attachmentUrl);
    // The order of these codes fixes the meaning of items[0] to items[3] below. Swapping the last
    // two here alone would label the invoice status from the receipt dictionary.
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_project_status", "erp_approve_status",
                                                         "erp_invoice_status", "erp_receipt_status"});

    data.attachments = co_await std::move(files);
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    data.projectStatusItems = items[0];
    data.approveStatusItems = items[1];
    data.invoiceStatusItems = items[2];
    data.receiptStatusItems = items[3];
    co_return data;
}

// The order of the appended sections, and of the rows within them, is the order in the
// presentation.
BusinessDetailPresentation ProjectBusinessDetail::present(const Data &data)
{
    const ProjectDetailVo &project = data.project;
    // Turns an absent optional into an empty text, so a row keeps its place even when the project
    // has no value for it. The dates skip this helper, since Rules::date takes the optional
    // itself.
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("项目详情");
    presentation.subtitle = project.projectName;
    presentation.sections.append(
        {QStringLiteral("项目基础信息"),
         {Rules::plain(QStringLiteral("项目名称"), project.projectName),
          Rules::plain(QStringLiteral("客户名称"), project.clientName),
          Rules::plain(QStringLiteral("客户负责人"), text(project.clientPrincipal)),
          Rules::plain(QStringLiteral("项目负责人"), text(project.projectManagerName)),
          Rules::plain(QStringLiteral("立项日期"), Rules::date(project.establishDate)),
          Rules::plain(QStringLiteral("进场时间"), Rules::date(project.entryDate)),
          Rules::plain(QStringLiteral("撤场时间"), Rules::date(project.exitDate)),
          Rules::plain(QStringLiteral("合同尾款时间"), Rules::date(project.contractFinalPaymentTime)),
          Rules::amount(QStringLiteral("初始立项金额"), text(project.initialProjectAmount))}});
    presentation.sections.append(
        {QStringLiteral("经营信息"),
         {Rules::amount(QStringLiteral("应收金额"), text(project.finalReceivableAmount)),
          Rules::amount(QStringLiteral("人工成本"), text(project.laborCost)),
          Rules::amount(QStringLiteral("材料成本"), text(project.materialCost)),
          Rules::amount(QStringLiteral("项目付款"), text(project.paymentAmount)),
          Rules::amount(QStringLiteral("报销金额"), text(project.reimbursementAmount)),
          Rules::amount(QStringLiteral("总成本"), text(project.totalCostAmount)),
          Rules::amount(QStringLiteral("项目利润"), text(project.profitAmount))}});
    // Three rows look their code up with label, which takes the items first. The approval status
    // goes through approvalStatusText, which takes the code first and the items second.
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("项目状态"),
                        Rules::label(data.projectStatusItems, project.projectStatus)),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(project.approveStatus, data.approveStatusItems)),
          Rules::status(QStringLiteral("发票状态"),
                        Rules::label(data.invoiceStatusItems, text(project.invoiceStatus))),
          Rules::status(QStringLiteral("回款状态"),
                        Rules::label(data.receiptStatusItems, text(project.receiptStatus)))}});
    // The record keeps its texts untrimmed, so a remark of three spaces is present there. Trimming
    // it here makes it empty, and the whole section is then left out.
    const QString remark = text(project.remark).trimmed();
    if (!remark.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("其他信息"), {Rules::plain(QStringLiteral("备注"), remark, true)}});
    }
    presentation.attachments = Rules::attachments(data.attachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto projectDetailRegistration =
    TodoBusinessDetailRegistration::of<ProjectBusinessDetail>({AppBusinessType::project});

} // namespace
