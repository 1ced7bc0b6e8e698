/*
 * Supplies the reimbursement detail of an approval task in two steps: fetch reads the record, its
 * files and two dictionaries, and present turns that data into titled sections without reading
 * anything more. The record has to come first because it names the attachments; the files and
 * dictionaries are then read side by side. A static registration at the end ties the class to its
 * business type.
 */
#include "features/expenses/reimbursement_business_detail_provider.h"

#include "core/dict/invoice_status_options.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace Rules = BusinessDetailRules;

// The parameters are taken by value, so they live in the coroutine frame and stay valid across the
// awaits.
QCoro::Task<ReimbursementBusinessDetailData>
ReimbursementBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                   QString businessId)
{
    const Json map = co_await api.getReimbursementDetail(std::move(businessId));
    ReimbursementBusinessDetailData data;
    data.reimbursement = ReimbursementDetailVo::fromJson(map);

    // Every read starts here; the awaits below only collect them.
    QCoro::Task<QList<OssFileVo>> files = Rules::loadAttachments(api, data.reimbursement.attachmentUrl);
    Rules::DictionaryReads dictionaries(readDictionary, {"erp_bill_status", "erp_approve_status"});

    data.attachments = co_await std::move(files);
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    // The lists are matched to the requested codes by position: 0 is erp_bill_status and 1 is
    // erp_approve_status. Reordering the codes above means changing these indices too.
    data.billStatusItems = items[0];
    data.approveStatusItems = items[1];
    co_return data;
}

BusinessDetailPresentation ReimbursementBusinessDetail::present(const Data &data)
{
    const ReimbursementDetailVo &reimbursement = data.reimbursement;
    // Only the exact type "project" counts. Any other value, an empty one included, takes the
    // reimbursee's name as subtitle and gets no project section.
    const bool projectReimbursement = reimbursement.reimbursementType == QLatin1String("project");

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("报销详情");
    presentation.subtitle =
        projectReimbursement ? reimbursement.projectNameSnapshot : reimbursement.reimbursementUserName;
    if (projectReimbursement) {
        presentation.sections.append(
            {QStringLiteral("项目基础信息"),
             {Rules::plain(QStringLiteral("项目名称"), reimbursement.projectNameSnapshot),
              Rules::plain(QStringLiteral("客户名称"), reimbursement.clientNameSnapshot),
              Rules::plain(QStringLiteral("客户负责人"), reimbursement.clientPrincipalSnapshot),
              Rules::plain(QStringLiteral("项目负责人"), reimbursement.projectManagerNameSnapshot)}});
    }
    // Kept in a variable because a remark may still be added to its fields before the section
    // joins the presentation.
    BusinessDetailSectionPresentation claim{
        QStringLiteral("报销信息"),
        {Rules::plain(QStringLiteral("报销人"), reimbursement.reimbursementUserName),
         Rules::plain(QStringLiteral("报销日期"), Rules::date(reimbursement.reimbursementDate)),
         Rules::amount(QStringLiteral("借款金额"), reimbursement.loanAmount),
         Rules::amount(QStringLiteral("实际支出"), reimbursement.actualExpense),
         Rules::amount(QStringLiteral("报销金额"), reimbursement.reimbursementAmount),
         Rules::plain(QStringLiteral("发票情况"), invoiceStatusOptionLabel(reimbursement.invoiceStatus)),
         Rules::plain(QStringLiteral("发票类型"), Rules::invoiceTypeName(reimbursement.invoiceType)),
         Rules::plain(QStringLiteral("税点"), Rules::taxRateLabel(reimbursement.taxRate))}};
    const QString remark = reimbursement.remark.trimmed();
    // A blank remark adds no field at all, so the section then ends with the tax rate.
    if (!remark.isEmpty()) {
        claim.fields.append(Rules::plain(QStringLiteral("备注"), remark));
    }
    // The section is copied here, so a field added to claim after this line would not be shown.
    presentation.sections.append(claim);
    // The document and approval states are worded with the dictionary lists from fetch, while the
    // payment state needs only its code.
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("单据状态"), Rules::label(data.billStatusItems, reimbursement.status)),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(reimbursement.approveStatus, data.approveStatusItems)),
          Rules::status(QStringLiteral("发放状态"),
                        Rules::paymentStatusLabel(reimbursement.paymentStatus))}});
    presentation.attachments = Rules::attachments(data.attachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto reimbursementDetailRegistration =
    TodoBusinessDetailRegistration::of<ReimbursementBusinessDetail>({AppBusinessType::reimbursement});

} // namespace
