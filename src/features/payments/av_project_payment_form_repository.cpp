#include "features/payments/av_project_payment_form_repository.h"

#include "core/errors.h"
#include "core/text_values.h"
#include "features/av/av_amount.h"
#include "features/payments/av_payment_save_rules.h"
#include "features/payments/load_av_payment_suppliers.h"
#include "features/project_management/av_project_form_transport.h"

using namespace AvPaymentSaveRules;

namespace {

const QString projectBasePath = QStringLiteral("/av/project/payment");
const QString projectSavePath = QStringLiteral("/av/project/payment/save");
const QString projectMethodDict = QStringLiteral("erp_payment_method");
const QString projectStageDict = QStringLiteral("erp_project_payment_stage");
const QString projectInvoiceTypeDict = QStringLiteral("erp_invoice_type");
const QString projectTaxRateDict = QStringLiteral("erp_tax_rate");
const QString projectOptionRefused = QStringLiteral("请选择有效的付款选项");

QString trimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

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

bool settingHolds(const AvProjectPaymentFormRepository::Setting &setting)
{
    return setting && setting();
}

QString dateTimeText(const QDateTime &date)
{
    return date.toString(Qt::ISODate).left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

} // namespace

AvProjectPaymentFormRepository::AvProjectPaymentFormRepository(
    std::shared_ptr<AvProjectFormTransport> transport, Setting attachmentsOptional, Setting remarkOptional)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
    m_state->attachmentsOptional = std::move(attachmentsOptional);
    m_state->remarkOptional = std::move(remarkOptional);
}

const QStringList &AvProjectPaymentFormRepository::snapshotKeys()
{
    static const QStringList keys{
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
    };
    return keys;
}

QCoro::Task<QList<ProjectVo>> AvProjectPaymentFormRepository::loadProjects(QString keyword, int, int)
{
    return runLoadProjects(m_state, std::move(keyword));
}

QCoro::Task<QList<SupplierVo>> AvProjectPaymentFormRepository::loadSuppliers(QString, int, int)
{
    return runLoadSuppliers(m_state);
}

QCoro::Task<QList<DictOptionVo>> AvProjectPaymentFormRepository::loadDict(QString dictType)
{
    return runLoadDict(m_state, std::move(dictType));
}

QCoro::Task<QList<DictOptionVo>> AvProjectPaymentFormRepository::loadDepartments()
{
    return runLoadDepartments(m_state);
}

QCoro::Task<void> AvProjectPaymentFormRepository::submit(ErpProjectPaymentBo payment)
{
    return save(m_state, std::move(payment), false);
}

QCoro::Task<void> AvProjectPaymentFormRepository::update(ErpProjectPaymentBo payment)
{
    return save(m_state, std::move(payment), true);
}

QCoro::Task<ErpProjectPaymentBo> AvProjectPaymentFormRepository::loadForEdit(QString paymentId)
{
    return runLoadForEdit(m_state, std::move(paymentId));
}

QCoro::Task<QList<UploadResult>> AvProjectPaymentFormRepository::loadAttachments(QString ids)
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    co_return co_await transport->projectAttachments(std::move(ids));
}

QCoro::Task<OssUploadResult> AvProjectPaymentFormRepository::uploadAttachment(QString, QString)
{
    throw StateError(QStringLiteral("请通过共享附件上传入口操作"));
    co_return OssUploadResult();
}

QCoro::Task<QList<ProjectVo>> AvProjectPaymentFormRepository::runLoadProjects(std::shared_ptr<State> state,
                                                                              QString keyword)
{
    QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("1")},
                          {QStringLiteral("pageSize"), QStringLiteral("50")},
                          {QStringLiteral("selectable"), QStringLiteral("true")}};
    if (!keyword.trimmed().isEmpty()) {
        query.append({QStringLiteral("projectName"), keyword.trimmed()});
    }
    const QList<Json> rows =
        co_await state->transport->rows(QStringLiteral("/av/selector/project/options"), query);
    QList<ProjectVo> projects;
    for (const Json &row : rows) {
        ProjectVo project = ProjectVo::fromJson(row);
        state->projects.insert(project.projectId, project);
        projects.append(std::move(project));
    }
    co_return projects;
}

QCoro::Task<QList<SupplierVo>> AvProjectPaymentFormRepository::runLoadSuppliers(std::shared_ptr<State> state)
{
    const QList<SupplierVo> suppliers = co_await loadAvPaymentSuppliers(state->transport);
    for (const SupplierVo &supplier : suppliers) {
        state->suppliers.insert(supplier.supplierId, supplier);
    }
    co_return suppliers;
}

QCoro::Task<QList<DictOptionVo>> AvProjectPaymentFormRepository::runLoadDict(std::shared_ptr<State> state,
                                                                             QString dictType)
{
    if (dictType != projectMethodDict && dictType != projectStageDict && dictType != projectInvoiceTypeDict &&
        dictType != projectTaxRateDict) {
        throw StateError(QStringLiteral("未登记的付款字典"));
    }
    const QList<Json> rows =
        co_await state->transport->rows(QStringLiteral("/system/dict/data/type/") + dictType);
    QList<DictOptionVo> options;
    for (const Json &row : rows) {
        options.append(DictOptionVo::fromJson(row));
    }
    state->dictionaries.insert(dictType, options);
    co_return options;
}

QCoro::Task<QList<DictOptionVo>>
AvProjectPaymentFormRepository::runLoadDepartments(std::shared_ptr<State> state)
{
    const Json data = co_await state->transport->get(QStringLiteral("/system/selector/dept/tree"));
    QList<DictOptionVo> departments = parseDepartmentOptions(data);
    state->departments = departments;
    co_return departments;
}

QCoro::Task<ErpProjectPaymentBo> AvProjectPaymentFormRepository::runLoadForEdit(std::shared_ptr<State> state,
                                                                                QString paymentId)
{
    state->snapshot.reset();
    const AvPaymentEditSnapshot snapshot = co_await AvPaymentEditSnapshot::load(
        state->transport, projectBasePath, paymentId, snapshotKeys(), true);
    state->snapshot = snapshot;
    co_return ErpProjectPaymentBo::fromJson(snapshot.values());
}

QCoro::Task<void> AvProjectPaymentFormRepository::save(std::shared_ptr<State> state,
                                                       ErpProjectPaymentBo payment, bool updating)
{
    const std::shared_ptr<AvProjectFormTransport> transport = state->transport;
    transport->authorize();
    if (updating && !state->snapshot) {
        throw StateError(QStringLiteral("请先完整加载原付款单"));
    }
    // Held apart from the state, so that an edit load meanwhile cannot change what this save checks.
    const std::optional<AvPaymentEditSnapshot> snapshot = updating ? state->snapshot : std::nullopt;

    const QString projectId = payment.projectId.trimmed();
    std::optional<ProjectVo> project;
    if (snapshot && projectId == snapshot->text(QStringLiteral("projectId"))) {
        project = storedProject(*snapshot);
    } else if (state->projects.contains(projectId)) {
        project = state->projects.value(projectId);
    }
    const std::optional<Json> amount = avAmountNumber(payment.paymentAmount);
    const QString payee = payment.payeeName.trimmed();
    if ((!updating && !isBlankText(payment.paymentId)) || !project ||
        project->projectNo.trimmed().isEmpty() || !AvPaymentSaveRules::isDigits(project->projectId) ||
        !amount || payee.isEmpty()) {
        throw StateError(QStringLiteral("请选择有效项目并填写付款金额和收款人"));
    }

    const QString method = payment.paymentMethod.trimmed();
    requireOption(state->dictionaries, projectMethodDict, method, projectOptionRefused);
    const bool allIssued = method == QStringLiteral("cash") || method == QStringLiteral("reserve_fund");
    const QString stage = allIssued ? QStringLiteral("all_issued") : trimmedOf(payment.paymentStage);
    requireOption(state->dictionaries, projectStageDict, stage, projectOptionRefused);

    const InvoiceFields invoice = invoiceFields(trimmedOf(payment.invoiceStatus),
                                                trimmedOf(payment.invoiceType), trimmedOf(payment.taxRate));
    requireOption(state->dictionaries, projectInvoiceTypeDict, invoice.type, projectOptionRefused);
    requireOption(state->dictionaries, projectTaxRateDict, invoice.taxRate, projectOptionRefused);

    if (!settingHolds(state->attachmentsOptional) && isBlankText(payment.attachmentUrl)) {
        throw StateError(QStringLiteral("请上传附件"));
    }
    if (!settingHolds(state->remarkOptional) && isBlankText(payment.remark)) {
        throw StateError(QStringLiteral("请输入备注信息"));
    }
    const QString attachmentUrl = payment.attachmentUrl.value_or(QString());
    if (!attachmentUrl.isEmpty() && !isAttachmentIdList(attachmentUrl)) {
        throw StateError(QStringLiteral("附件标识无效"));
    }

    const QString deptName = trimmedOf(payment.deptName);
    if (!deptName.isEmpty() && !(snapshot && deptName == snapshot->text(QStringLiteral("deptName")))) {
        bool known = false;
        for (const DictOptionVo &department : std::as_const(state->departments)) {
            known = known || department.pathLabel == deptName || department.label == deptName;
        }
        if (!known) {
            throw StateError(QStringLiteral("请选择有效部门"));
        }
    }

    const bool credit = method == QStringLiteral("credit");
    const QString supplierId = trimmedOf(payment.supplierId);
    const PaymentSupplier resolved = resolveSupplier(snapshot, method, supplierId, state->suppliers);
    const std::optional<SupplierVo> supplier = resolved.supplier;

    Json payload = Json::object();
    payload["projectId"] = JsonText::toStd(project->projectId);
    payload["projectNo"] = JsonText::toStd(project->projectNo);
    payload["projectNameSnapshot"] = JsonText::toStd(project->projectName);
    payload["clientNameSnapshot"] = JsonText::toStd(project->clientName);
    payload["clientPrincipalSnapshot"] = JsonText::toStd(project->clientPrincipal);
    if (!project->projectManagerId.isEmpty()) {
        payload["projectManagerId"] = JsonText::toStd(project->projectManagerId);
    }
    payload["projectManagerNameSnapshot"] = JsonText::toStd(project->projectManagerName);
    payload["paymentAmount"] = *amount;
    payload["paymentMethod"] = JsonText::toStd(method);
    payload["paymentStage"] = JsonText::toStd(stage);
    payload["centralSupplierFlag"] = credit ? "Y" : "N";
    if (supplier) {
        payload["supplierId"] = JsonText::toStd(supplier->supplierId);
        payload["supplierName"] = JsonText::toStd(supplier->supplierName);
    }
    payload["payeeName"] = JsonText::toStd(resolved.payee(payee));
    payload["bankName"] = JsonText::toStd(
        resolved.bankField(&SupplierVo::bankName, credit, payment.bankName.value_or(QString())));
    payload["bankAccount"] = JsonText::toStd(
        resolved.bankField(&SupplierVo::bankAccount, credit, payment.bankAccount.value_or(QString())));
    payload["submitDate"] = JsonText::toStd(dateTimeText(payment.submitDate));
    if (!deptName.isEmpty()) {
        payload["deptName"] = JsonText::toStd(deptName);
    }
    payload["invoiceStatus"] = JsonText::toStd(invoice.status);
    payload["invoiceType"] = JsonText::toStd(invoice.type);
    payload["taxRate"] = JsonText::toStd(invoice.taxRate);
    if (!attachmentUrl.isEmpty()) {
        payload["attachmentUrl"] = JsonText::toStd(attachmentUrl);
    }
    if (!isBlankText(payment.remark)) {
        payload["remark"] = JsonText::toStd(payment.remark->trimmed());
    }

    if (!snapshot) {
        co_await transport->save(projectSavePath, std::move(payload));
        co_return;
    }
    co_await saveEdit(*snapshot, transport, payment.paymentId.value_or(QString()), std::move(payload),
                      projectSavePath);
}
