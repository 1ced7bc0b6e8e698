/*
 * Checks a project payment draft against the loaded projects, dictionaries, departments and
 * suppliers and turns it into the JSON that the av route saves. The constructor hands the base
 * class the project kind and the static save function, then puts both settings into the shared
 * state. save refuses step by step, from project and amount down to the supplier, before it builds
 * the payload, and ends in finishSave. For an edit, the snapshot vouches for a project, department
 * or credit supplier that is unchanged, so these need not be in the loaded lists.
 */
#include "features/payments/av_project_payment_form_repository.h"

#include "core/errors.h"
#include "core/text_values.h"
#include "features/av/av_amount.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/project_selector.h"

template class AvPaymentFormRepositoryOf<ProjectPaymentGateway>;

namespace {

// The edit snapshot keeps the keys a save sends, in the order it sends them.
const AvPaymentSaveRules::Kind projectKind{
    QStringLiteral("/av/project/payment"),
    {QStringLiteral("erp_payment_method"), QStringLiteral("erp_project_payment_stage"),
     QStringLiteral("erp_invoice_type"), QStringLiteral("erp_tax_rate")},
    QStringLiteral("未登记的付款字典"),
    QString(),
    {
        QStringLiteral("projectId"),
        QStringLiteral("projectNo"),
        QStringLiteral("projectNameSnapshot"),
        QStringLiteral("clientNameSnapshot"),
        QStringLiteral("clientPrincipalSnapshot"),
        QStringLiteral("projectManagerId"),
        QStringLiteral("projectManagerNameSnapshot"),
        QStringLiteral("paymentAmount"),
        QStringLiteral("paymentMethod"),
        QStringLiteral("paymentStage"),
        QStringLiteral("centralSupplierFlag"),
        QStringLiteral("supplierId"),
        QStringLiteral("supplierName"),
        QStringLiteral("payeeName"),
        QStringLiteral("bankName"),
        QStringLiteral("bankAccount"),
        QStringLiteral("submitDate"),
        QStringLiteral("deptName"),
        QStringLiteral("invoiceStatus"),
        QStringLiteral("invoiceType"),
        QStringLiteral("taxRate"),
        QStringLiteral("attachmentUrl"),
        QStringLiteral("remark"),
    },
    QStringLiteral("请选择有效的付款选项"),
    true};

// Rebuilds the project from the snapshot fields stored with the payment, so that an edit can keep
// a project the selector no longer gives.
ProjectVo storedProject(const AvPaymentEditSnapshot &snapshot)
{
    ProjectVo project;
    project.projectId = snapshot.text(QStringLiteral("projectId"));
    project.projectNo = snapshot.text(QStringLiteral("projectNo"));
    project.projectManagerId = snapshot.text(QStringLiteral("projectManagerId"));
    project.projectName = snapshot.storedText(QStringLiteral("projectNameSnapshot"));
    project.clientName = snapshot.storedText(QStringLiteral("clientNameSnapshot"));
    project.clientPrincipal = snapshot.storedText(QStringLiteral("clientPrincipalSnapshot"));
    project.projectManagerName = snapshot.storedText(QStringLiteral("projectManagerNameSnapshot"));
    return project;
}

QString dateTimeText(const QDateTime &date)
{
    // The first 19 characters hold date and time to the second; whatever follows, such as an
    // offset, is cut without converting the time. "2031-04-05T09:30:00Z" becomes "2031-04-05
    // 09:30:00". An invalid date gives an empty text.
    return date.toString(Qt::ISODate).left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

} // namespace

// projectKind has static storage, so a pointer kept to it stays valid for calls still running.
// save is static and works on the state it is given, not on this object.
AvProjectPaymentFormRepository::AvProjectPaymentFormRepository(
    std::shared_ptr<AvProjectFormTransport> transport, Setting attachmentsOptional, Setting remarkOptional)
    : AvPaymentFormRepositoryOf(std::move(transport), projectKind, &save)
{
    // The base class is already constructed here, so its state exists and can take the settings.
    m_state->attachmentsOptional = std::move(attachmentsOptional);
    m_state->remarkOptional = std::move(remarkOptional);
}

QCoro::Task<QList<ProjectVo>> AvProjectPaymentFormRepository::loadProjects(QString keyword, int, int)
{
    return loadAvSelectorProjects(m_state, std::move(keyword));
}

QCoro::Task<QList<DictOptionVo>> AvProjectPaymentFormRepository::loadDepartments()
{
    // The work sits in a static coroutine that owns a share of the state, so it doesn't touch this
    // object after the request has been sent.
    return runLoadDepartments(m_state);
}

QCoro::Task<QList<DictOptionVo>>
AvProjectPaymentFormRepository::runLoadDepartments(std::shared_ptr<State> state)
{
    const Json data = co_await state->transport->get(QStringLiteral("/system/selector/dept/tree"));
    QList<DictOptionVo> departments = parseDepartmentOptions(data);
    // Replaced only after the reply has been parsed; a failed load keeps the earlier departments
    // for the check in save.
    state->departments = departments;
    co_return departments;
}

QCoro::Task<void> AvProjectPaymentFormRepository::save(std::shared_ptr<State> state,
                                                       ErpProjectPaymentBo payment, bool updating)
{
    const std::optional<AvPaymentEditSnapshot> snapshot = AvPaymentSaveRules::beginSave(*state, updating);
    const QString projectId = payment.projectId.trimmed();
    std::optional<ProjectVo> project;
    // The stored project wins even when the selector holds the same id, so an edit that keeps its
    // project sends the stored names again and not newer ones.
    if (snapshot && projectId == snapshot->text(QStringLiteral("projectId"))) {
        project = storedProject(*snapshot);
    } else if (state->projects.contains(projectId)) {
        project = state->projects.value(projectId);
    }
    const std::optional<Json> amount = avAmountNumber(payment.paymentAmount);
    const QString payee = payment.payeeName.trimmed();
    // One refusal covers several cases: a new payment that already carries an id, an unknown
    // project, a blank project number, a project id that is not digits, an amount that gives no
    // number, and an empty payee.
    if ((!updating && !isBlankText(payment.paymentId)) || !project ||
        project->projectNo.trimmed().isEmpty() || !isAsciiDigits(project->projectId) || !amount ||
        payee.isEmpty()) {
        throw StateError(QStringLiteral("请选择有效项目并填写付款金额和收款人"));
    }

    const QString method = payment.paymentMethod.trimmed();
    AvPaymentSaveRules::requireOption(*state, QStringLiteral("erp_payment_method"), method);
    // These two methods fix the stage: "cash" with any chosen stage is sent as "all_issued". The
    // replaced stage is still checked below, so the stage dictionary must contain it.
    const bool allIssued = method == QStringLiteral("cash") || method == QStringLiteral("reserve_fund");
    const QString stage = allIssued ? QStringLiteral("all_issued") : trimmedText(payment.paymentStage);
    AvPaymentSaveRules::requireOption(*state, QStringLiteral("erp_project_payment_stage"), stage);
    const AvPaymentSaveRules::InvoiceFields invoice =
        AvPaymentSaveRules::invoiceFields(*state, trimmedText(payment.invoiceStatus),
                                          trimmedText(payment.invoiceType), trimmedText(payment.taxRate));
    const QString attachmentUrl =
        AvPaymentSaveRules::checkedAttachments(*state, payment.attachmentUrl, payment.remark);

    const QString deptName = trimmedText(payment.deptName);
    // An empty department is allowed and left out of the payload. One equal to the stored text
    // passes without the list; any other must match a loaded department by its path label or its
    // own label.
    if (!deptName.isEmpty() && !(snapshot && deptName == snapshot->text(QStringLiteral("deptName")))) {
        bool known = false;
        for (const DictOptionVo &department : std::as_const(state->departments)) {
            known = known || department.pathLabel == deptName || department.label == deptName;
        }
        if (!known) {
            throw StateError(QStringLiteral("请选择有效部门"));
        }
    }
    // The supplier id matters only with "credit"; for other methods it is ignored, and the result
    // holds no supplier.
    const AvPaymentSaveRules::PaymentSupplier resolved =
        AvPaymentSaveRules::resolveSupplier(*state, snapshot, method, trimmedText(payment.supplierId));

    // A key added to this payload belongs in the key list of projectKind too, at the same place,
    // because the edit snapshot is loaded with that list.
    Json payload = Json::object();
    payload["projectId"] = JsonText::toStd(project->projectId);
    payload["projectNo"] = JsonText::toStd(project->projectNo);
    payload["projectNameSnapshot"] = JsonText::toStd(project->projectName);
    payload["clientNameSnapshot"] = JsonText::toStd(project->clientName);
    payload["clientPrincipalSnapshot"] = JsonText::toStd(project->clientPrincipal);
    // The manager's id is left out when empty, while the name below is sent even then.
    if (!project->projectManagerId.isEmpty()) {
        payload["projectManagerId"] = JsonText::toStd(project->projectManagerId);
    }
    payload["projectManagerNameSnapshot"] = JsonText::toStd(project->projectManagerName);
    payload["paymentAmount"] = *amount;
    payload["paymentMethod"] = JsonText::toStd(method);
    payload["paymentStage"] = JsonText::toStd(stage);
    // Derived from the method and not read from the draft: "credit" gives "Y", "cash" gives "N".
    payload["centralSupplierFlag"] = method == QStringLiteral("credit") ? "Y" : "N";
    AvPaymentSaveRules::putPayee(payload, resolved, method, payee, payment.bankName.value_or(QString()),
                                 payment.bankAccount.value_or(QString()));
    payload["submitDate"] = JsonText::toStd(dateTimeText(payment.submitDate));
    if (!deptName.isEmpty()) {
        payload["deptName"] = JsonText::toStd(deptName);
    }
    AvPaymentSaveRules::putInvoiceAndFiles(payload, invoice, attachmentUrl, payment.remark);
    // The id is empty for a new payment, where finishSave doesn't use it; for an edit it is
    // checked against the snapshot together with the payload.
    co_await AvPaymentSaveRules::finishSave(state, snapshot, payment.paymentId.value_or(QString()),
                                            std::move(payload));
}
