#include "features/invoices/desktop_invoice_apply_controller.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/money_amount.h"

#include <exception>

using invoiceform::DesktopInvoiceApplyEditData;
using invoiceform::DesktopInvoiceApplyFormValues;
using invoiceform::DesktopInvoiceDraft;
using invoiceform::DesktopInvoiceIssuerOption;
using invoiceform::DesktopInvoiceItem;
using invoiceform::DesktopInvoiceOption;
using invoiceform::DesktopInvoiceProfile;
using invoiceform::DesktopInvoiceProject;
using invoiceform::DesktopInvoiceProjectRelation;
using invoiceform::DesktopInvoiceSubmitResult;
using invoiceform::DictOption;
using invoiceform::InvoiceApplyEditData;
using invoiceform::InvoiceApplyRequest;
using invoiceform::InvoiceIssuerVo;
using invoiceform::InvoiceItemRequest;
using invoiceform::InvoiceItemVo;
using invoiceform::InvoiceProfileVo;
using invoiceform::InvoiceProjectVo;
using invoiceform::ProjectRelationRequest;

namespace {

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

template <typename Mirror, typename Root>
QList<Mirror> mirrorsOf(const QList<Root> &roots)
{
    QList<Mirror> mirrors;
    mirrors.reserve(roots.size());
    for (const Root &root : roots) {
        mirrors.append(Mirror::fromRoot(root));
    }
    return mirrors;
}

// The delegate's failure message, else `fallback` (also when the delegate is gone).
DesktopInvoiceSubmitResult failedResult(const QPointer<InvoiceApplyController> &delegate,
                                        const QString &fallback)
{
    const std::optional<QString> message = delegate ? delegate->errorMessage() : std::nullopt;
    if (!message || message->trimmed().isEmpty()) {
        return {false, fallback};
    }
    return {false, *message};
}

} // namespace

DesktopInvoiceOption DesktopInvoiceOption::fromRoot(const DictOption &option)
{
    return {option.value, option.label};
}

DesktopInvoiceIssuerOption DesktopInvoiceIssuerOption::fromRoot(const InvoiceIssuerVo &issuer)
{
    return {issuer.issuerId, issuer.issuerName};
}

DesktopInvoiceItem DesktopInvoiceItem::fromRoot(const InvoiceItemVo &item)
{
    return {item.itemId, item.itemName};
}

DesktopInvoiceProfile DesktopInvoiceProfile::fromRoot(const InvoiceProfileVo &profile)
{
    return {profile.profileId, profile.invoiceTitle, profile.customerShortName,
            profile.taxNo,     profile.bankName,     profile.bankAccount,
            profile.phone};
}

QString DesktopInvoiceProfile::displayLabel() const
{
    const QString shortName = customerShortName.value_or(QString()).trimmed();
    if (shortName.isEmpty()) {
        return invoiceTitle;
    }
    return invoiceTitle + QStringLiteral("  ") + shortName;
}

DesktopInvoiceProject DesktopInvoiceProject::fromRoot(const InvoiceProjectVo &project)
{
    return {
        project.projectId,       project.projectNo,          project.projectName,          project.clientName,
        project.clientPrincipal, project.projectManagerName, project.finalReceivableAmount};
}

ProjectRelationRequest DesktopInvoiceProjectRelation::toRoot() const
{
    ProjectRelationRequest relation;
    relation.relationId = relationId;
    relation.projectId = project.projectId;
    relation.invoiceStatus = invoiceStatus;
    relation.projectNo = project.projectNo;
    relation.projectNameSnapshot = project.projectName;
    relation.clientNameSnapshot = project.clientName;
    relation.clientPrincipalSnapshot = project.clientPrincipal;
    relation.projectManagerNameSnapshot = project.projectManagerName;
    relation.finalReceivableAmount = project.finalReceivableAmount;
    relation.receiptStatus = receiptStatus;
    return relation;
}

const DesktopInvoiceSubmitResult &DesktopInvoiceSubmitResult::success()
{
    static const DesktopInvoiceSubmitResult result{true, QString()};
    return result;
}

DesktopInvoiceApplyController::DesktopInvoiceApplyController(InvoiceApplyController *delegate,
                                                             QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new InvoiceApplyController())
{
    m_delegate->setParent(this);
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopInvoiceApplyController::notifyListeners);
}

DesktopInvoiceApplyController::~DesktopInvoiceApplyController() = default;

void DesktopInvoiceApplyController::dispose()
{
    if (isDisposed()) {
        return;
    }
    if (m_delegate) {
        disconnect(m_delegate, nullptr, this, nullptr);
        m_delegate->dispose();
    }
    ChangeNotifier::dispose();
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::applyTypes() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->applyTypes());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::invoiceTypes() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->invoiceTypes());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::invoiceStages() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->invoiceStages());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::taxRates() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->taxRates());
}

QList<DesktopInvoiceProfile> DesktopInvoiceApplyController::profiles() const
{
    return mirrorsOf<DesktopInvoiceProfile>(m_delegate->profiles());
}

QList<DesktopInvoiceItem> DesktopInvoiceApplyController::invoiceItems() const
{
    return mirrorsOf<DesktopInvoiceItem>(m_delegate->invoiceItems());
}

QList<DesktopInvoiceIssuerOption> DesktopInvoiceApplyController::issuers() const
{
    return mirrorsOf<DesktopInvoiceIssuerOption>(m_delegate->issuers());
}

bool DesktopInvoiceApplyController::isLoading() const
{
    return m_delegate->isLoading();
}

std::optional<QString> DesktopInvoiceApplyController::optionsError() const
{
    return m_delegate->optionsError();
}

bool DesktopInvoiceApplyController::isSubmitting() const
{
    return m_delegate->isFormSubmitting();
}

QCoro::Task<void> DesktopInvoiceApplyController::loadOptions(bool force)
{
    return m_delegate->loadOptions(force);
}

DesktopInvoiceDraft
DesktopInvoiceApplyController::buildDraft(const DesktopInvoiceApplyFormValues &values) const
{
    const QString amount = MoneyAmount::plainText(values.amount);
    if (!MoneyAmount::parsePositive(amount)) {
        throw ArgumentError(QStringLiteral("amount"), amountMessage, values.amount);
    }
    const QString stage = values.stageCode.trimmed();
    if (stage.isEmpty()) {
        throw ArgumentError(QStringLiteral("stageCode"), stageMessage, values.stageCode);
    }

    QList<ProjectRelationRequest> relations;
    relations.reserve(values.relations.size());
    for (const DesktopInvoiceProjectRelation &relation : values.relations) {
        relations.append(relation.toRoot());
    }
    const InvoiceApplyRequest *previous = values.editing ? &values.editing->request : nullptr;

    InvoiceItemRequest line;
    if (previous && !previous->items.isEmpty()) {
        line.invoiceItemId = previous->items.first().invoiceItemId;
    }
    line.invoiceItemMasterId = values.invoiceItem.id;
    line.invoiceItem = values.invoiceItem.name;
    line.invoiceAmount = amount;
    line.invoiceType = values.invoiceType.value;
    line.invoiceStage = stage;
    line.taxRate = values.taxRate ? values.taxRate->value : QString();
    line.remark = trimmedOrNone(values.itemRemark);

    InvoiceApplyRequest request;
    if (previous) {
        request.invoiceApplyId = previous->invoiceApplyId;
        request.billNo = previous->billNo;
        request.status = previous->status;
        request.approveStatus = previous->approveStatus;
    }
    request.applyType = values.applyType.value;
    if (!relations.isEmpty()) {
        request.projectId = relations.first().projectId;
    }
    const DesktopInvoiceProfile &profile = values.profile;
    request.profileId = profile.profileId;
    request.invoiceTitle = profile.invoiceTitle;
    request.taxNo = profile.taxNo;
    request.bankName = profile.bankName;
    request.bankAccount = profile.bankAccount;
    request.phone = profile.phone;
    if (values.issuer) {
        request.invoiceIssuerId = values.issuer->id;
        request.invoiceIssuerName = values.issuer->name;
    } else if (previous) {
        request.invoiceIssuerId = previous->invoiceIssuerId;
        request.invoiceIssuerName = previous->invoiceIssuerName;
    }
    request.invoiceItem = line.invoiceItem;
    request.invoiceAmount = line.invoiceAmount;
    request.invoiceType = line.invoiceType;
    request.invoiceStage = line.invoiceStage;
    request.taxRate = line.taxRate;
    request.remark = trimmedOrNone(values.remark);
    request.items = {line};
    request.projectRelations = std::move(relations);
    return {std::move(request)};
}

QCoro::Task<DesktopInvoiceSubmitResult> DesktopInvoiceApplyController::submit(DesktopInvoiceDraft draft)
{
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    const bool saved = co_await delegate->submit(std::move(draft.request));
    if (saved) {
        co_return DesktopInvoiceSubmitResult::success();
    }
    co_return failedResult(delegate, submitFailedMessage);
}

QCoro::Task<DesktopInvoiceSubmitResult> DesktopInvoiceApplyController::update(DesktopInvoiceDraft draft)
{
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    std::exception_ptr failure;
    try {
        co_await delegate->update(std::move(draft.request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return DesktopInvoiceSubmitResult::success();
    }
    co_return failedResult(delegate, updateFailedMessage);
}

QCoro::Task<void> DesktopInvoiceApplyController::updateForResubmit(DesktopInvoiceDraft draft)
{
    return m_delegate->update(std::move(draft.request));
}

QCoro::Task<DesktopInvoiceApplyEditData> DesktopInvoiceApplyController::loadForEdit(QString invoiceApplyId)
{
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    InvoiceApplyEditData loaded = co_await delegate->loadForEdit(std::move(invoiceApplyId));
    co_return DesktopInvoiceApplyEditData{{std::move(loaded.request)},
                                          mirrorsOf<DesktopInvoiceProject>(loaded.projects)};
}

QCoro::Task<QList<DesktopInvoiceProject>> DesktopInvoiceApplyController::searchProjects(QString profileId,
                                                                                        QString keyword)
{
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    const QList<InvoiceProjectVo> projects =
        co_await delegate->loadProjects(std::move(profileId), std::move(keyword));
    co_return mirrorsOf<DesktopInvoiceProject>(projects);
}

QList<DesktopInvoiceOption>
DesktopInvoiceApplyController::projectStages(const std::optional<DesktopInvoiceProject> &) const
{
    return invoiceStages();
}
