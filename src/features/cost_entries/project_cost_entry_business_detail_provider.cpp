/*
 * Presents a stored cost entry as titled sections for the approvals' detail view. present() works
 * purely on the data it is given: it picks a subtitle, turns codes into labels and adds the
 * sections in display order, leaving out those rows and the one section that do not apply. The
 * data comes from the generic record fetch instantiated here, and a static registration object
 * ties both to the cost entry business type.
 */
#include "features/cost_entries/project_cost_entry_business_detail_provider.h"

#include "features/approvals/todo/business_details/business_detail_fetch.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include <QtCore/QStringList>

namespace Rules = BusinessDetailRules;

namespace {

// The first text that is not blank, trimmed; empty when all are blank.
QString firstText(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QString();
}

// An unknown or blank code comes back as it is, not dashed like the other labels here. present()
// offers the result to firstText(), where a dash would count as text and keep the later fallbacks
// from being reached.
QString costTypeLabel(const QString &code)
{
    if (code == QLatin1String("labor")) {
        return QStringLiteral("人工成本");
    }
    if (code == QLatin1String("material")) {
        return QStringLiteral("材料成本");
    }
    if (code == QLatin1String("payment")) {
        return QStringLiteral("项目付款");
    }
    if (code == QLatin1String("reimbursement")) {
        return QStringLiteral("报销金额");
    }
    if (code == QLatin1String("other")) {
        return QStringLiteral("其他成本");
    }
    return code;
}

QString entryTypeLabel(const QString &code)
{
    if (code == QLatin1String("project_payment")) {
        return QStringLiteral("项目付款");
    }
    if (code == QLatin1String("admin_payment")) {
        return QStringLiteral("综合付款");
    }
    return Rules::orDash(code);
}

QString paymentMethodLabel(const QString &code)
{
    if (code == QLatin1String("bank_transfer")) {
        return QStringLiteral("电汇");
    }
    if (code == QLatin1String("cash")) {
        return QStringLiteral("现金");
    }
    if (code == QLatin1String("credit")) {
        return QStringLiteral("供应商挂账");
    }
    return Rules::orDash(code);
}

// Unlike the other payment details, a code other than the two is dashed when blank.
QString paymentStatusLabel(const QString &code)
{
    if (code == QLatin1String("unpaid") || code == QLatin1String("paid")) {
        return Rules::paymentStatusLabel(code);
    }
    return Rules::orDash(code);
}

} // namespace

// Instantiates the template whose address the header keeps in `fetch`, so code that includes only
// that header can link to this body.
template QCoro::Task<ProjectCostEntryBusinessDetailData>
    Rules::fetchRecordDetail(TodoApi, BusinessDetailDictionaryReader, QString);

BusinessDetailPresentation ProjectCostEntryBusinessDetail::present(const Data &data)
{
    const ProjectCostEntryBusinessDetailVo &entry = data.entry;
    // Just this one code makes a company entry; a blank or unknown entry type still gets the
    // project section.
    const bool companyEntry = entry.entryType == QLatin1String("admin_payment");
    const QString typeLabel = costTypeLabel(entry.costType);

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("成本录入详情");
    // The first non-blank candidate wins: without a project name, a payee " P1 " gives the
    // subtitle "P1". The fixed text at the end keeps the subtitle from ever being empty.
    presentation.subtitle = firstText({entry.projectNameSnapshot, entry.payeeName, entry.costTypeName,
                                       typeLabel, QStringLiteral("成本录入")});
    if (!companyEntry) {
        presentation.sections.append(
            {QStringLiteral("项目基础信息"),
             {Rules::plain(QStringLiteral("项目名称"), entry.projectNameSnapshot),
              Rules::plain(QStringLiteral("客户名称"), entry.clientNameSnapshot),
              Rules::plain(QStringLiteral("客户负责人"), entry.clientPrincipalSnapshot),
              Rules::plain(QStringLiteral("项目负责人"), entry.projectManagerNameSnapshot)}});
    }
    // The stored type name goes before the label of the code, so a blank name with the code
    // "labor" shows 人工成本, while an id without a name shows as the id itself.
    presentation.sections.append(
        {QStringLiteral("成本信息"),
         {Rules::plain(QStringLiteral("成本类型"), firstText({entry.costTypeName, typeLabel})),
          Rules::amount(QStringLiteral("成本金额"), entry.costAmount),
          Rules::plain(QStringLiteral("成本发生日期"), Rules::date(entry.costDate))}});

    BusinessDetailSectionPresentation payment{QStringLiteral("付款信息"), {}};
    payment.fields.append(Rules::plain(QStringLiteral("录入类型"), entryTypeLabel(entry.entryType)));
    payment.fields.append(Rules::plain(QStringLiteral("付款方式"), paymentMethodLabel(entry.paymentMethod)));
    // The supplier row appears only when there is a name, whereas payee, bank and account keep
    // their rows and go through orDash(). Texts read by fromJson() are already trimmed, so
    // isEmpty() covers blanks as well.
    if (!entry.supplierName.isEmpty()) {
        payment.fields.append(Rules::plain(QStringLiteral("供应商"), entry.supplierName));
    }
    payment.fields.append(Rules::plain(QStringLiteral("收款人"), Rules::orDash(entry.payeeName)));
    payment.fields.append(Rules::plain(QStringLiteral("开户行"), Rules::orDash(entry.bankName)));
    payment.fields.append(Rules::plain(QStringLiteral("银行账号"), Rules::orDash(entry.bankAccount)));
    payment.fields.append(Rules::status(QStringLiteral("付款状态"), paymentStatusLabel(entry.paymentStatus)));
    presentation.sections.append(payment);

    // Both codes are looked up in the dictionary items fetched with the entry, unlike the payment
    // labels above, which are fixed in this file.
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("单据状态"), Rules::label(data.billStatusItems, entry.status)),
          Rules::status(QStringLiteral("审批状态"),
                        Rules::approvalStatusText(entry.approveStatus, data.approveStatusItems))}});

    BusinessDetailSectionPresentation other{QStringLiteral("其他信息"), {}};
    other.fields.append(Rules::plain(QStringLiteral("申请人"), entry.createByName));
    // An empty remark drops its row; applicant and creation time keep theirs.
    if (!entry.remark.isEmpty()) {
        other.fields.append(Rules::plain(QStringLiteral("备注"), entry.remark));
    }
    other.fields.append(Rules::plain(QStringLiteral("创建时间"), Rules::dateTime(entry.createTime)));
    presentation.sections.append(other);

    presentation.attachments = Rules::attachments(data.attachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto projectCostEntryDetailRegistration =
    TodoBusinessDetailRegistration::of<ProjectCostEntryBusinessDetail>({AppBusinessType::projectCostEntry});

} // namespace
