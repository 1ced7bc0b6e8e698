/*
 * Wraps a ProjectSettlementController for the desktop form. The getters convert the delegate's
 * current state on each call and hold no copy, and the delegate's change signal is passed on as
 * this object's own. Every save first goes through saveRefusal, which checks the attachments and
 * then the draft, so files have to go through prepareAttachments before a save. submit and update
 * report the outcome as a result value, while updateForResubmit throws. Coroutines that use
 * members after a wait guard against this object having been destroyed meanwhile.
 */
#include "features/settlements/desktop_project_settlement_controller.h"

#include "core/forms/shown_records.h"
#include "core/number_rule.h"
#include "features/settlements/project_settlement_repository.h"

namespace {

using DesktopSettlementController = DesktopProjectSettlementController;

const QString receivableSubject = QStringLiteral("最终应收金额");
const QString receivableNotPositive = QStringLiteral("最终应收金额必须大于 0");
const QString costSubject = QStringLiteral("成本金额");
const QString costNegative = QStringLiteral("成本金额不能小于 0");

QCoro::Task<OssUploadResult> uploadWithRepository(UploadResult entry)
{
    // The repository lives in this coroutine's frame, so it stays valid until the awaited upload
    // has ended.
    ProjectSettlementRepository repository;
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

std::optional<QString> refusalOf(const QString &text, const NumberRule::Rule &rule)
{
    const NumberRule::Reading reading = NumberRule::read(text, rule);
    if (reading.ok()) {
        return std::nullopt;
    }
    return reading.message;
}

// A held amount beyond two decimals or 15 digits, told as the rule tells a typed one.
std::optional<QString> sizeRefusal(const Decimal &amount, const NumberRule::Rule &rule)
{
    if (NumberRule::fits(amount, rule.scale)) {
        return std::nullopt;
    }
    // Trailing zeros are stripped so they do not count as digits: 12.3000 counts three. An amount
    // failing on both grounds is told as too long; 1.2345 has only five digits, so it is told as a
    // scale fault.
    const bool tooLong = amount.stripTrailingZeros().significantDigits() > NumberRule::maxSignificantDigits;
    return NumberRule::message(tooLong ? NumberRule::Fault::Digits : NumberRule::Fault::Scale, rule);
}

} // namespace

DesktopProjectSettlementController::DesktopProjectSettlementController(ProjectSettlementController *delegate,
                                                                       AttachmentUploader attachmentUploader,
                                                                       QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new ProjectSettlementController())
    , m_attachmentUploader(attachmentUploader ? std::move(attachmentUploader)
                                              : AttachmentUploader(uploadWithRepository))
{
    // The controller becomes the Qt parent and so deletes the delegate with itself, including one
    // passed in by the caller, who must not delete it later through a stale pointer.
    m_delegate->setParent(this);
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopSettlementController::forwardChange);
}

DesktopProjectSettlementController::~DesktopProjectSettlementController() = default;

void DesktopProjectSettlementController::forwardChange()
{
    notifyListeners();
}

void DesktopProjectSettlementController::dispose()
{
    if (isDisposed()) {
        return;
    }
    if (m_delegate) {
        // Disconnected before the delegate is disposed, so nothing it signals while shutting down
        // reaches this object's listeners. The base is disposed last.
        disconnect(m_delegate, &ChangeNotifier::changed, this, &DesktopSettlementController::forwardChange);
        m_delegate->dispose();
    }
    ChangeNotifier::dispose();
}

DesktopSettlementCapability DesktopProjectSettlementController::capability() const
{
    return DesktopSettlementCapability::fromRoot(m_delegate->capability());
}

std::optional<QString> DesktopProjectSettlementController::initializationError() const
{
    const std::optional<AppError> &error = m_delegate->initializationError();
    // Only the message is handed on; no value means the delegate holds no initialization error.
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

QList<DesktopSettlementProject> DesktopProjectSettlementController::projects() const
{
    // Builds a new list on each call, so a list already handed out does not follow later changes.
    return mirrorsOf<DesktopSettlementProject>(m_delegate->projects());
}

std::optional<DesktopSettlementProjectDetail>
DesktopProjectSettlementController::selectedProjectDetail() const
{
    const std::optional<ProjectSettlementDetailVo> &detail = m_delegate->selectedProjectDetail();
    if (!detail) {
        return std::nullopt;
    }
    return DesktopSettlementProjectDetail::fromRoot(*detail);
}

QList<DesktopSettlementRatio> DesktopProjectSettlementController::bonusRates() const
{
    return mirrorsOf<DesktopSettlementRatio>(m_delegate->bonusRates());
}

QList<DesktopSettlementRatio> DesktopProjectSettlementController::allocatedRates() const
{
    return mirrorsOf<DesktopSettlementRatio>(m_delegate->allocatedRates());
}

QList<DesktopSettlementUser> DesktopProjectSettlementController::users() const
{
    return mirrorsOf<DesktopSettlementUser>(m_delegate->users());
}

QCoro::Task<void> DesktopProjectSettlementController::initialize(bool force)
{
    return m_delegate->initialize(force);
}

QCoro::Task<void> DesktopProjectSettlementController::loadProjects(bool force)
{
    return m_delegate->loadProjectOptions(force);
}

QCoro::Task<void> DesktopProjectSettlementController::selectProject(DesktopSettlementProject project)
{
    return m_delegate->loadProjectDetail(project.toRoot());
}

QCoro::Task<void> DesktopProjectSettlementController::loadBonusRates(bool force)
{
    return m_delegate->loadBonusRateOptions(force);
}

QCoro::Task<void> DesktopProjectSettlementController::loadAllocatedRates(bool force)
{
    return m_delegate->loadAllocatedRateOptions(force);
}

QCoro::Task<void> DesktopProjectSettlementController::loadUsers(bool force)
{
    return m_delegate->loadUserOptions(force);
}

QCoro::Task<QList<DesktopSettlementCostDetail>>
DesktopProjectSettlementController::loadCostDetail(QString costType)
{
    const std::optional<ProjectSettlementDetailVo> &detail = m_delegate->selectedProjectDetail();
    // With no project selected, or one with a blank id, the answer is an empty list and no request
    // is made.
    if (!detail || detail->projectId.trimmed().isEmpty()) {
        co_return QList<DesktopSettlementCostDetail>();
    }
    const QList<CostDetailVo> lines =
        co_await m_delegate->loadCostDetail(detail->projectId, std::move(costType));
    co_return mirrorsOf<DesktopSettlementCostDetail>(lines);
}

QCoro::Task<SettlementResubmitData> DesktopProjectSettlementController::loadForEdit(QString settlementId)
{
    return m_delegate->loadForEdit(std::move(settlementId));
}

DesktopSettlementSubmitDraft
DesktopProjectSettlementController::buildSubmitDraft(const SettlementDraftValues &values) const
{
    return DesktopSettlementSubmitDraft::fromRoot(m_delegate->buildSubmitBo(values));
}

bool DesktopProjectSettlementController::isUploaded(const DesktopSettlementAttachment &file)
{
    // A success status alone is not enough: without a non-blank ossId there is no stored file a
    // settlement could refer to.
    return file.status == UploadStatus::success && file.ossId && !file.ossId->trimmed().isEmpty();
}

NumberRule::Rule DesktopProjectSettlementController::receivableRule()
{
    NumberRule::Rule rule = NumberRule::money(receivableSubject);
    // Typed text with more than two decimals is rounded, not refused. This does not loosen
    // sizeRefusal, which tests a held amount against the scale only.
    rule.pastScale = NumberRule::PastScale::Round;
    // Empty input asks for an amount, while unreadable, negative and zero input share the one
    // message that it must be above zero.
    rule.texts = {{NumberRule::Fault::Empty, QStringLiteral("请输入最终应收金额")},
                  {NumberRule::Fault::Format, receivableNotPositive},
                  {NumberRule::Fault::Negative, receivableNotPositive},
                  {NumberRule::Fault::Zero, receivableNotPositive}};
    return rule;
}

NumberRule::Rule DesktopProjectSettlementController::costRule()
{
    // Zero is a valid cost, unlike the receivable and bonus amounts, so only the negative fault
    // gets a text of its own.
    NumberRule::Rule rule = NumberRule::money(costSubject, NumberRule::Sign::NonNegative);
    rule.pastScale = NumberRule::PastScale::Round;
    rule.texts = {{NumberRule::Fault::Negative, costNegative}};
    return rule;
}

NumberRule::Rule DesktopProjectSettlementController::bonusAmountRule()
{
    const QString notPositive = QStringLiteral("奖金分配金额必须大于 0");
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("奖金分配金额"));
    rule.pastScale = NumberRule::PastScale::Round;
    // Empty, negative and zero share one text; a format fault has none set here.
    rule.texts = {{NumberRule::Fault::Empty, notPositive},
                  {NumberRule::Fault::Negative, notPositive},
                  {NumberRule::Fault::Zero, notPositive}};
    return rule;
}

std::optional<QString> DesktopProjectSettlementController::receivableRefusal(const QString &text)
{
    return refusalOf(text, DesktopSettlementController::receivableRule());
}

std::optional<QString> DesktopProjectSettlementController::costRefusal(const QString &text)
{
    // A cost may be left blank, which is why this returns before the rule could report an empty
    // field.
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return refusalOf(text, DesktopSettlementController::costRule());
}

std::optional<QString>
DesktopProjectSettlementController::draftRefusal(const DesktopSettlementSubmitDraft &draft)
{
    // The first failure wins, so the order here is the order in which the user is told of
    // problems. Allocated cost and bonus items are not examined.
    const SettlementSubmitBo &bo = draft.bo;
    if (bo.projectId.trimmed().isEmpty()) {
        return QStringLiteral("请选择项目名称");
    }
    if (!bo.settlementDate) {
        return QStringLiteral("请选择结算日期");
    }
    if (bo.finalReceivableAmount <= Decimal()) {
        return receivableNotPositive;
    }
    // The amount here is already a number, not typed text, so its size is tested directly, with
    // the wording of the field's rule.
    if (std::optional<QString> refused =
            sizeRefusal(bo.finalReceivableAmount, DesktopSettlementController::receivableRule())) {
        return refused;
    }
    for (const std::optional<Decimal> &cost : {bo.laborCost, bo.materialCost, bo.otherCost}) {
        // An unset cost is skipped, in line with costRefusal accepting a blank field.
        if (!cost) {
            continue;
        }
        if (cost->isNegative()) {
            return costNegative;
        }
        if (std::optional<QString> refused = sizeRefusal(*cost, DesktopSettlementController::costRule())) {
            return refused;
        }
    }
    return std::nullopt;
}

std::optional<QString> DesktopProjectSettlementController::saveRefusal(
    const DesktopSettlementSubmitDraft &draft, const QList<DesktopSettlementAttachment> &labor,
    const QList<DesktopSettlementAttachment> &material, const QList<DesktopSettlementAttachment> &other)
{
    // Files come before the draft: with an upload unfinished and no project chosen, the user hears
    // of the upload first. Empty lists pass.
    for (const QList<DesktopSettlementAttachment> *files : {&labor, &material, &other}) {
        for (const DesktopSettlementAttachment &file : *files) {
            if (!isUploaded(file)) {
                return filesNotUploaded;
            }
        }
    }
    return draftRefusal(draft);
}

QString DesktopProjectSettlementController::failureMessage(const QString &fallback) const
{
    const std::optional<QString> message = m_delegate ? m_delegate->formSubmitError() : std::nullopt;
    // A blank message from the delegate is treated as none, so the user sees the fallback rather
    // than an empty error.
    return message && !message->trimmed().isEmpty() ? *message : fallback;
}

QCoro::Task<DesktopSettlementSubmitResult> DesktopProjectSettlementController::submit(
    DesktopSettlementSubmitDraft draft, QList<DesktopSettlementAttachment> labor,
    QList<DesktopSettlementAttachment> material, QList<DesktopSettlementAttachment> other)
{
    if (std::optional<QString> refused = saveRefusal(draft, labor, material, other)) {
        co_return DesktopSettlementSubmitResult{false, *refused};
    }
    // This object may be destroyed while the save is awaited. The pointer then reads null, and the
    // result uses the fallback text without touching any member.
    QPointer<DesktopSettlementController> self(this);
    const QPointer<ProjectSettlementController> delegate = m_delegate;
    const bool saved = co_await delegate->submit(std::move(draft.bo), settlementUploadsOf(labor),
                                                 settlementUploadsOf(material), settlementUploadsOf(other));
    if (saved) {
        co_return DesktopSettlementSubmitResult{true, QString()};
    }
    const QString fallback = QStringLiteral("提交项目结算失败");
    co_return DesktopSettlementSubmitResult{false, self ? failureMessage(fallback) : fallback};
}

QCoro::Task<DesktopSettlementSubmitResult> DesktopProjectSettlementController::update(
    DesktopSettlementSubmitDraft draft, QList<DesktopSettlementAttachment> labor,
    QList<DesktopSettlementAttachment> material, QList<DesktopSettlementAttachment> other)
{
    if (std::optional<QString> refused = saveRefusal(draft, labor, material, other)) {
        co_return DesktopSettlementSubmitResult{false, *refused};
    }
    QPointer<DesktopSettlementController> self(this);
    const QPointer<ProjectSettlementController> delegate = m_delegate;
    bool saved = false;
    // The delegate's updateForResubmit reports failure by throwing, where its submit returns
    // false. Any exception is turned into a failed result here, and the text comes from
    // failureMessage instead of from the exception.
    try {
        co_await delegate->updateForResubmit(std::move(draft.bo), settlementUploadsOf(labor),
                                             settlementUploadsOf(material), settlementUploadsOf(other));
        saved = true;
    } catch (...) {
        saved = false;
    }
    if (saved) {
        co_return DesktopSettlementSubmitResult{true, QString()};
    }
    const QString fallback = QStringLiteral("保存项目结算失败");
    co_return DesktopSettlementSubmitResult{false, self ? failureMessage(fallback) : fallback};
}

QCoro::Task<void> DesktopProjectSettlementController::updateForResubmit(
    DesktopSettlementSubmitDraft draft, QList<DesktopSettlementAttachment> labor,
    QList<DesktopSettlementAttachment> material, QList<DesktopSettlementAttachment> other)
{
    if (std::optional<QString> refused = saveRefusal(draft, labor, material, other)) {
        // A refusal is thrown, since this variant has no result value. Exceptions from the
        // delegate also go through to the caller, unlike in update.
        throw StateError(*refused);
    }
    const QPointer<ProjectSettlementController> delegate = m_delegate;
    co_await delegate->updateForResubmit(std::move(draft.bo), settlementUploadsOf(labor),
                                         settlementUploadsOf(material), settlementUploadsOf(other));
}

QCoro::Task<QList<DesktopSettlementAttachment>>
DesktopProjectSettlementController::prepareAttachments(QList<DesktopSettlementAttachment> files)
{
    // Copied into the frame before the wait, so the upload can go on without reading a member of
    // this object again.
    const AttachmentUploader uploader = m_attachmentUploader;
    co_return co_await uploadPendingRows(std::move(files), uploader, {});
}
