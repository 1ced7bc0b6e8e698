/*
 * Runs the av project form: it offers the companies of the chosen kind, loads a project for
 * editing, checks the draft and sends it as a create or an update. Both ways of saving go through
 * refuseBeforeSave and build their body with avDraftOf. An update needs a finished loadForEdit,
 * which leaves the stored record and a load stamp behind. After its request an update reads the
 * project back and compares it, while m_lockMessage holds what is known of the outcome and blocks
 * further updates and loads. The coroutines hold the controller through a QPointer, since it may
 * be gone after an await.
 */
#include "features/projects/establish/av_desktop_project_establish_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/money_amount.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/establish/av_project_save_api.h"
#include "features/projects/establish/project_establish_draft_validator.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace {

const QString projectSavePath = QStringLiteral("/av/project/save");

// A stored date that fails the strict check becomes absent, so the form opens with an empty date
// instead of a guessed one. The dereference relies on the check refusing an absent text.
std::optional<ErpDateTime> strictRecordDate(const std::optional<QString> &text)
{
    if (!AvProjectDraftValidator::isStrictDateTime(text)) {
        return std::nullopt;
    }
    return ErpDateTime::parse(*text);
}

// A missing key and a value that is not a string look alike here: empty text, and present set to
// false. Callers that must tell them from a sent "" pass present.
QString payloadText(const Json &payload, const char *key, bool *present = nullptr)
{
    const bool has = payload.contains(key) && payload.at(key).is_string();
    if (present) {
        *present = has;
    }
    return has ? JsonText::toQString(payload.at(key).get<std::string>()) : QString();
}

// Absent matches only absent: a record without the value equals a body without the key, but a
// stored "" does not.
bool sameText(const std::optional<QString> &record, const Json &payload, const char *key)
{
    bool present = false;
    const QString sent = payloadText(payload, key, &present);
    if (!record || !present) {
        return !record && !present;
    }
    return *record == sent;
}

// Here absent and "" are the same, on either side.
bool sameTextOrEmpty(const std::optional<QString> &record, const Json &payload, const char *key)
{
    return record.value_or(QString()) == payloadText(payload, key);
}

} // namespace

// The transport must not be null, as the base's arguments are taken from it. Bases are initialized
// before members, so the move into m_transport comes after those uses.
AvDesktopProjectEstablishController::AvDesktopProjectEstablishController(
    std::shared_ptr<AvProjectFormTransport> transport, std::function<bool()> attachmentOptional,
    QObject *parent)
    : DesktopProjectEstablishController(transport->session().requester->apiClient(),
                                        avFormUploader(transport), parent)
    , m_transport(std::move(transport))
    , m_attachmentOptional(std::move(attachmentOptional))
{}

AvDesktopProjectEstablishController::~AvDesktopProjectEstablishController() = default;

// The short name goes in twice, as the plain name and as the optional one. readCompanyOptions has
// already dropped companies without a short name.
QList<DesktopProjectClientOption> AvDesktopProjectEstablishController::clientOptions() const
{
    QList<DesktopProjectClientOption> options;
    for (const AvProjectCompanyOption &option : m_companyOptions) {
        options.append(
            {option.profileId, option.customerShortName.value_or(QString()), option.customerShortName});
    }
    return options;
}

namespace {

// The enabled companies of the kind with a short name, each as the service states its own kind.
QCoro::Task<QList<AvProjectCompanyOption>>
readCompanyOptions(std::shared_ptr<AvProjectFormTransport> transport, AvProjectCompanyKind kind)
{
    // Asks for one page of 200 enabled companies; the kind only decides the path.
    QueryParameters query;
    query.append({QStringLiteral("pageNum"), QStringLiteral("1")});
    query.append({QStringLiteral("pageSize"), QStringLiteral("200")});
    query.append({QStringLiteral("status"), QStringLiteral("enabled")});
    const QString path = kind == AvProjectCompanyKind::peer
                             ? QStringLiteral("/av/selector/invoice-profile/options")
                             : QStringLiteral("/av/selector/client-invoice-profile/options");
    QList<AvProjectCompanyOption> options;
    const QList<Json> rows = co_await transport->rows(path, std::move(query));
    for (const Json &row : rows) {
        AvProjectCompanyOption option = AvProjectCompanyOption::fromJson(kind, row);
        // The path alone is not enough: a row from the peer path that states the customer type is
        // left out, as is one that contradicts its source or has no short name.
        if (!option.contradictsSource() && option.companyType == avProjectCompanyKindName(kind) &&
            !option.customerShortName.value_or(QString()).isEmpty()) {
            options.append(std::move(option));
        }
    }
    co_return options;
}

} // namespace

// Replaces the offered companies with those of the current kind. The old list is emptied before
// the request, so a company of the other kind cannot be picked while the new one is on its way.
// The bool argument has no effect.
QCoro::Task<void> AvDesktopProjectEstablishController::loadClientOptions(bool)
{
    QPointer<AvDesktopProjectEstablishController> self(this);
    const quint64 stamp = m_options.start();
    // Fixed before the await, so that a later change of kind cannot alter which list this load
    // asks for.
    const AvProjectCompanyKind kind =
        m_isPeerCompany ? AvProjectCompanyKind::peer : AvProjectCompanyKind::customer;
    m_companyOptions.clear();
    notifyChanged();
    const std::shared_ptr<AvProjectFormTransport> transport = m_transport;
    // The reading captures the transport and the kind by value and so does not depend on the
    // controller while it waits.
    QCoro::Task<bool> read = m_options.await(
        self.data(), stamp, [transport, kind] { return readCompanyOptions(transport, kind); },
        [self] { return !self->m_disposed; });
    // On false this load's answer is not to be used, so the list and the listeners are left alone.
    if (!co_await std::move(read)) {
        co_return;
    }
    // The list moves into m_companyOptions, which clientOptions and avDraftOf read. With nothing
    // to take, it stays empty as cleared above.
    if (std::optional<QList<AvProjectCompanyOption>> options = m_options.take()) {
        m_companyOptions = std::move(*options);
    }
    notifyChanged();
}

void AvDesktopProjectEstablishController::changeCompanyKind(bool peer)
{
    // The kind stays fixed during a save, and choosing the current kind again does not start
    // another load.
    if (isFormSubmitting() || peer == m_isPeerCompany) {
        return;
    }
    // Has to be set before the load below, which takes the kind from this member.
    m_isPeerCompany = peer;
    m_companyOptions.clear();
    // The options of the other kind, still on their way, no longer count; the load below stamps anew.
    notifyChanged();
    // The load reports through the controller's own state; nothing waits for it.
    ignoringFailure(loadClientOptions());
}

// Writes the moment in the machine's local time, without zone or fractions of a second. At UTC+8,
// 2024-05-01 04:00:00 UTC becomes "2024-05-01 12:00:00".
QString AvDesktopProjectEstablishController::avDateText(const ErpDateTime &value)
{
    return value.value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads the project, then the companies of its kind, then its attachments, and builds the form's
// draft from them. Throws StateError while a save runs, while the form is locked, or when the
// controller goes away between the steps.
QCoro::Task<DesktopProjectEstablishEditData>
AvDesktopProjectEstablishController::loadForEdit(QString projectId)
{
    if (isFormSubmitting() || m_lockMessage) {
        throw StateError(QStringLiteral("请关闭表单后重新查看原项目"));
    }
    QPointer<AvDesktopProjectEstablishController> self(this);
    // Dropped at the start and set again only at the very end, so a load that fails halfway leaves
    // no record and update() refuses to save.
    m_record.reset();
    // The stamp goes out with the edit data; update() compares it to tell whether the form still
    // belongs to the latest load.
    const quint64 stamp = m_editData.start();
    m_companyOptions.clear();
    const std::shared_ptr<AvProjectFormTransport> transport = m_transport;
    AvProjectRecord record = co_await readAvProjectForEdit(transport, projectId);
    // The pointer is tested first, because m_disposed cannot be read once the controller is
    // destroyed. The same check follows each await below.
    if (!self || m_disposed) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    // Must come before loadClientOptions, which picks its list by this flag. A project naming both
    // companies, or neither, opens on the customer side.
    m_isPeerCompany = record.companyReferenceState() == AvProjectCompanyReferenceState::peer;
    co_await loadClientOptions();
    if (!self || m_disposed) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const QList<UploadResult> attachments =
        co_await transport->projectAttachments(record.attachmentUrl.value_or(QString()));
    if (!self || m_disposed) {
        throw StateError(QStringLiteral("页面已关闭"));
    }

    DesktopProjectEstablishDraft draft;
    draft.projectName = record.projectName.value_or(QString());
    draft.clientPrincipal = record.clientPrincipal.value_or(QString());
    draft.initialProjectAmount = record.initialProjectAmount.value_or(QString());
    draft.remark = record.remark.value_or(QString());
    const bool conflicting = record.companyReferenceState() == AvProjectCompanyReferenceState::conflicting;
    const auto id = m_isPeerCompany ? record.peerProfileId : record.clientProfileId;
    const auto name = m_isPeerCompany ? record.peerName : record.clientName;
    DesktopProjectClientOption client;
    // With both companies named, neither id is taken over, so the user has to choose; the
    // customer's name is still shown.
    client.clientProfileId = conflicting ? QString() : id.value_or(QString());
    client.clientName = name.value_or(QString());
    draft.client = client;
    draft.establishDate = strictRecordDate(record.establishDate);
    draft.entryDate = strictRecordDate(record.entryDate);
    draft.exitDate = strictRecordDate(record.exitDate);
    draft.contractFinalPaymentTime = strictRecordDate(record.contractFinalPaymentTime);

    // Only what identifies the project and its manager; absent values go in as empty texts.
    // update() takes the projectId to save from the object built here.
    Json identity = Json::object();
    identity["projectId"] = JsonText::toStd(record.projectId);
    identity["projectName"] = JsonText::toStd(record.projectName.value_or(QString()));
    identity["projectManagerId"] = JsonText::toStd(record.projectManagerId.value_or(QString()));
    identity["projectManagerName"] = JsonText::toStd(record.projectManagerName.value_or(QString()));

    // The manager is not part of the draft: avDraftOf reads it through projectManager(), so the
    // stored one has to be selected here. The record has a single name, which serves as both user
    // name and nickname.
    if (record.projectManagerId && !record.projectManagerId->isEmpty()) {
        SelectableUser manager;
        manager.userId = *record.projectManagerId;
        manager.userName = record.projectManagerName.value_or(QString());
        manager.nickName = manager.userName;
        selectProjectManager(manager);
    }

    DesktopProjectEstablishEditData editData;
    editData.project = ErpProjectBo::fromJson(identity);
    editData.draft = draft;
    editData.attachments = attachmentRowsOf(attachments);
    editData.loadStamp = stamp;
    // Set with no await between them, so the record and the edit data come from the same load.
    m_record = record;
    m_editData.set(editData);
    co_return editData;
}

// Builds the av draft in three steps: the stored record or an empty draft as the base, then the
// company, then the form's fields over it. Both validate and the two sends use it, so what is
// checked and what is sent are built the same way.
AvProjectDraft
AvDesktopProjectEstablishController::avDraftOf(const DesktopProjectEstablishDraft &draft,
                                               const QList<DesktopProjectAttachment> &attachments) const
{
    const AvProjectCompanyKind kind =
        m_isPeerCompany ? AvProjectCompanyKind::peer : AvProjectCompanyKind::customer;
    AvProjectDraft base = m_record ? AvProjectDraft::fromProject(*m_record) : AvProjectDraft();
    AvProjectDraft result = base.changeParty(kind);
    // Without a chosen client the wanted id is empty.
    const QString wanted = draft.client ? draft.client->clientProfileId : QString();
    const AvProjectCompanyOption *found = nullptr;
    for (const AvProjectCompanyOption &option : m_companyOptions) {
        if (option.profileId == wanted) {
            found = &option;
            break;
        }
    }
    if (!found) {
        // A stored company that is no longer offered must be chosen again.
        result = result.changeParty(std::nullopt).changeParty(kind);
    } else if (!m_record) {
        result = result.selectCompany(*found);
    } else {
        // An unchanged company is left as the draft took it from the record: with "7" stored and
        // "7" chosen under the same kind, selectCompany is not called. Any other id selects the
        // company found.
        const auto storedId =
            kind == AvProjectCompanyKind::peer ? m_record->peerProfileId : m_record->clientProfileId;
        if (storedId && *storedId == found->profileId) {
            // changeParty has moved the draft to another kind than the record's, so the company
            // must be selected anew even though its id is the stored one.
            if (base.kind() != kind) {
                result = result.selectCompany(*found);
            }
        } else {
            result = result.selectCompany(*found);
        }
    }
    // Dates the form leaves empty are not set here, and the manager's nickname is preferred over
    // the user name.
    AvProjectDraftFields fields;
    fields.projectName = draft.projectName.trimmed();
    fields.clientPrincipal = draft.clientPrincipal.trimmed();
    if (const auto manager = projectManager()) {
        fields.projectManagerId = manager->userId;
        fields.projectManagerName = manager->nickName.isEmpty() ? manager->userName : manager->nickName;
    }
    if (draft.establishDate) {
        fields.establishDate = avDateText(*draft.establishDate);
    }
    if (draft.entryDate) {
        fields.entryDate = avDateText(*draft.entryDate);
    }
    if (draft.exitDate) {
        fields.exitDate = avDateText(*draft.exitDate);
    }
    if (draft.contractFinalPaymentTime) {
        fields.contractFinalPaymentTime = avDateText(*draft.contractFinalPaymentTime);
    }
    // Its plain digits: a grouped "1,280.50" is the amount 1280.50 here as in every money input.
    fields.initialProjectAmount = MoneyAmount::plainText(draft.initialProjectAmount);
    // Rows without an ossId are passed over: ids 11, none and 12 give "11,12". Before a save,
    // refuseBeforeSave checks for attachments not yet uploaded.
    QStringList ids;
    for (const DesktopProjectAttachment &row : attachments) {
        if (row.ossId) {
            ids.append(*row.ossId);
        }
    }
    fields.attachmentUrl = ids.join(QLatin1Char(','));
    fields.remark = draft.remark.trimmed();
    return result.withFields(std::move(fields));
}

// Gathers the refusals from four sources: the state of the company options, an unreadable stored
// final payment date, the av draft's own rules, and the money rule for the typed amount. The last
// argument has no effect.
DesktopProjectEstablishValidation
AvDesktopProjectEstablishController::validate(const DesktopProjectEstablishDraft &draft,
                                              const QList<DesktopProjectAttachment> &attachments,
                                              std::optional<bool>)
{
    const AvProjectDraftValidation av = AvProjectDraftValidator::validate(
        avDraftOf(draft, attachments), m_attachmentOptional && m_attachmentOptional());
    DesktopProjectEstablishValidation result;
    // While the options load or after they failed, the list is empty and no choice can be matched
    // against it.
    if (m_options.isLoading() || m_options.error()) {
        result = result.put(DesktopProjectEstablishField::client,
                            QStringLiteral("请先成功加载当前客户或同行选项"));
    }
    // Applies when the record holds a text for this date, such as "unknown", that loadForEdit
    // could not read and the user has not replaced. Without it, saving would drop the stored value
    // unnoticed. A date that was read and then cleared by the user does not count, as the loaded
    // draft still has it.
    if (m_record && !m_record->contractFinalPaymentTime.value_or(QString()).isEmpty() && m_editData.value() &&
        m_editData.value()->draft && !m_editData.value()->draft->contractFinalPaymentTime &&
        !draft.contractFinalPaymentTime) {
        result = result.put(DesktopProjectEstablishField::exitDate,
                            QStringLiteral("原合同尾款时间无效，请重新选择"));
    }
    for (const auto &entry : av.errors()) {
        DesktopProjectEstablishField field = DesktopProjectEstablishField::projectName;
        switch (entry.first) {
        case AvProjectField::projectName:
            field = DesktopProjectEstablishField::projectName;
            break;
        case AvProjectField::company:
            field = DesktopProjectEstablishField::client;
            break;
        case AvProjectField::clientPrincipal:
            field = DesktopProjectEstablishField::clientPrincipal;
            break;
        case AvProjectField::projectManager:
            field = DesktopProjectEstablishField::projectManager;
            break;
        case AvProjectField::establishDate:
            field = DesktopProjectEstablishField::establishDate;
            break;
        case AvProjectField::entryDate:
            field = DesktopProjectEstablishField::entryDate;
            break;
        // The form has one place for both dates, so their messages appear under exitDate.
        case AvProjectField::exitDate:
        case AvProjectField::contractFinalPaymentTime:
            field = DesktopProjectEstablishField::exitDate;
            break;
        case AvProjectField::initialProjectAmount:
            field = DesktopProjectEstablishField::initialProjectAmount;
            break;
        case AvProjectField::attachment:
            field = DesktopProjectEstablishField::attachment;
            break;
        }
        result = result.put(field, entry.second);
    }
    // The draft rounds a sub-cent amount for its body; what the user types follows the money rule every
    // money input shares, so "12.345" is refused here rather than saved as another amount.
    if (const QString refusal = ProjectEstablishDraftValidator::avAmountRefusal(draft.initialProjectAmount);
        !refusal.isEmpty()) {
        result = result.put(DesktopProjectEstablishField::initialProjectAmount, refusal);
    }
    return result;
}

void AvDesktopProjectEstablishController::notifyFormStateListeners()
{
    if (!m_disposed) {
        notifyChanged();
    }
}

// Answers the reason not to send, or nullopt when the save may go on. Validation comes before the
// attachments, so field messages are shown first.
std::optional<DesktopProjectEstablishSubmitResult>
AvDesktopProjectEstablishController::refuseBeforeSave(const DesktopProjectEstablishDraft &draft,
                                                      const QList<DesktopProjectAttachment> &attachments)
{
    try {
        const DesktopProjectEstablishValidation validation = validate(draft, attachments);
        if (!validation.isValid()) {
            return DesktopProjectEstablishSubmitResult::invalid(validation);
        }
    } catch (...) {
        return DesktopProjectEstablishSubmitResult::failed(failureListText(std::current_exception()));
    }
    if (const std::optional<QString> reason = attachmentsNotUploadedReason(uploadsOf(attachments))) {
        return DesktopProjectEstablishSubmitResult::failed(*reason);
    }
    return std::nullopt;
}

// Awaits the save and turns an exception into a failed result carrying the given text; a save that
// ends without one counts as succeeded.
QCoro::Task<DesktopProjectEstablishSubmitResult>
AvDesktopProjectEstablishController::resultOf(QCoro::Task<void> save, FormFailureText failureText)
{
    std::optional<QString> failure;
    try {
        co_await std::move(save);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    co_return failure ? DesktopProjectEstablishSubmitResult::failed(*failure)
                      : DesktopProjectEstablishSubmitResult::succeeded();
}

// The arguments are taken by value because the coroutine may outlive its caller. All it needs of
// the controller is read before the await; afterwards it no longer touches self.
QCoro::Task<void>
AvDesktopProjectEstablishController::sendCreate(QPointer<AvDesktopProjectEstablishController> self,
                                                DesktopProjectEstablishDraft draft,
                                                QList<DesktopProjectAttachment> attachments)
{
    const std::shared_ptr<AvProjectFormTransport> transport = self->m_transport;
    const AvProjectCreateCommand command(self->avDraftOf(draft, attachments),
                                         self->m_attachmentOptional && self->m_attachmentOptional());
    co_await transport->save(projectSavePath, command.toWebPayload());
}

QCoro::Task<DesktopProjectEstablishSubmitResult> AvDesktopProjectEstablishController::submit(
    DesktopProjectEstablishDraft draft, QList<DesktopProjectAttachment> attachments, AttachmentRowsChanged)
{
    // A second submit during a save is answered at once and does not disturb the running one.
    if (isFormSubmitting()) {
        co_return DesktopProjectEstablishSubmitResult::failed(QStringLiteral("正在保存"));
    }
    if (const auto refused = refuseBeforeSave(draft, attachments)) {
        co_return *refused;
    }
    QPointer<AvDesktopProjectEstablishController> self(this);
    std::function<QCoro::Task<void>()> send = [self, draft, attachments] {
        return sendCreate(self, draft, attachments);
    };
    // The same function serves runSave and resultOf, so both describe a failure in the same words.
    const FormFailureText text = &failureListText;
    co_return co_await resultOf(runSave(self, std::move(send), FormSubmitPhase::saving, text), text);
}

// Tells whether the project read back holds what was sent. Ids, dates and most texts must agree
// exactly; for the company names, the final payment date and the remark, absent and empty count as
// equal.
bool AvDesktopProjectEstablishController::readBackMatches(const AvProjectRecord &record, const Json &payload,
                                                          const QList<DesktopProjectAttachment> &attachments)
{
    if (!sameText(record.clientProfileId, payload, "clientProfileId") ||
        !sameText(record.peerProfileId, payload, "peerProfileId") ||
        !sameTextOrEmpty(record.clientName, payload, "clientName") ||
        !sameTextOrEmpty(record.peerName, payload, "peerName") ||
        !sameText(record.projectName, payload, "projectName") ||
        !sameText(record.clientPrincipal, payload, "clientPrincipal") ||
        !sameText(record.projectManagerId, payload, "projectManagerId") ||
        !sameText(record.projectManagerName, payload, "projectManagerName") ||
        !sameText(record.establishDate, payload, "establishDate") ||
        !sameText(record.entryDate, payload, "entryDate") ||
        !sameText(record.exitDate, payload, "exitDate") ||
        !sameTextOrEmpty(record.contractFinalPaymentTime, payload, "contractFinalPaymentTime") ||
        record.remark.value_or(QString()) != payloadText(payload, "remark")) {
        return false;
    }
    // The record has the amount as text and the body as a number, so they are compared as numbers:
    // "1280.50" matches 1280.5. An amount missing or unreadable on either side is a mismatch.
    bool amountRead = false;
    const double amount =
        record.initialProjectAmount ? record.initialProjectAmount->toDouble(&amountRead) : 0.0;
    if (!amountRead || !payload.contains("initialProjectAmount") ||
        !payload.at("initialProjectAmount").is_number() ||
        amount != payload.at("initialProjectAmount").get<double>()) {
        return false;
    }
    // A set, because the order of the ids does not matter: "12,11" matches rows 11 and 12.
    // Splitting an empty text yields one empty part, which is skipped.
    QSet<QString> stored;
    for (const QString &part : record.attachmentUrl.value_or(QString()).split(QLatin1Char(','))) {
        if (!part.isEmpty()) {
            stored.insert(part);
        }
    }
    // Equal counts together with the lookup below also catch an id that is stored but was not
    // sent.
    if (stored.size() != attachments.size()) {
        return false;
    }
    for (const DesktopProjectAttachment &row : attachments) {
        if (!row.ossId || !stored.contains(*row.ossId)) {
            return false;
        }
    }
    return true;
}

// Sends the update and then verifies it by reading the project back, moving m_lockMessage along
// with what is known. The lock is lifted only when the service refuses; after a success it stays,
// so the same form cannot be saved twice.
QCoro::Task<void> AvDesktopProjectEstablishController::sendUpdate(
    QPointer<AvDesktopProjectEstablishController> self, DesktopProjectEstablishDraft draft,
    QList<DesktopProjectAttachment> attachments, QString projectId)
{
    const std::shared_ptr<AvProjectFormTransport> transport = self->m_transport;
    // This and building the command come before the lock: if either throws, nothing was sent and
    // the form stays usable.
    transport->authorizeEdit();
    const AvProjectUpdateCommand command = AvProjectUpdateCommand::fromDraft(
        self->avDraftOf(draft, attachments), self->m_attachmentOptional && self->m_attachmentOptional(),
        projectId);
    // Set before the request, so the lock already stands if the answer never arrives.
    self->m_lockMessage = QStringLiteral("未能确认保存结果，请关闭表单并重新查看原项目后再操作");
    bool refused = false;
    std::exception_ptr putFailure;
    try {
        co_await updateAvProject(transport, command);
    } catch (const ApiException &) {
        refused = true;
        putFailure = std::current_exception();
    } catch (...) {
        putFailure = std::current_exception();
    }
    if (putFailure) {
        // A refusal the service answered changed nothing, so the form may be saved again.
        if (refused && self) {
            self->m_lockMessage.reset();
        }
        std::rethrow_exception(putFailure);
    }
    if (self) {
        self->m_lockMessage =
            QStringLiteral("项目已保存，回读尚未确认，请关闭表单并重新查看原项目，勿重复保存");
    }
    // From here the project is saved. If this read throws, the message just set stays and is what
    // the user sees. The check itself needs only the transport and the command, not the
    // controller.
    const AvProjectRecord readBack = co_await readAvProjectForEdit(transport, command.projectId());
    if (!readBackMatches(readBack, command.toWebPayload(), attachments)) {
        const QString different =
            QStringLiteral("项目已保存，但回读与提交不一致，请重新查看原项目并核实，勿重复保存");
        if (self) {
            self->m_lockMessage = different;
        }
        throw StateError(different);
    }
    if (self) {
        self->m_lockMessage = QStringLiteral("项目已保存，请关闭表单并查看最新结果");
    }
}

// Saves an edited project. Refuses in turn while another save runs, while the form is locked, when
// the edit data is not from the latest load, and when the draft does not pass the checks.
QCoro::Task<DesktopProjectEstablishSubmitResult>
AvDesktopProjectEstablishController::update(DesktopProjectEstablishDraft draft,
                                            QList<DesktopProjectAttachment> attachments,
                                            AttachmentRowsChanged, DesktopProjectEstablishEditData editData)
{
    if (isFormSubmitting()) {
        co_return DesktopProjectEstablishSubmitResult::failed(QStringLiteral("正在保存"));
    }
    if (m_lockMessage) {
        co_return DesktopProjectEstablishSubmitResult::failed(*m_lockMessage);
    }
    // Edit data with stamp 3 is refused once a load with stamp 4 is in place, because avDraftOf
    // would build on the record of the later load.
    if (!m_record || !m_editData.value() || m_editData.value()->loadStamp != editData.loadStamp) {
        co_return DesktopProjectEstablishSubmitResult::failed(QStringLiteral("原项目身份不一致，请重新进入"));
    }
    if (const auto refused = refuseBeforeSave(draft, attachments)) {
        co_return *refused;
    }
    QPointer<AvDesktopProjectEstablishController> self(this);
    const QString projectId = editData.project.projectId.value_or(QString());
    std::function<QCoro::Task<void>()> send = [self, draft, attachments, projectId] {
        return sendUpdate(self, draft, attachments, projectId);
    };
    // Once the update may have reached the service, the lock tells what is known of it.
    const FormFailureText text = [self](std::exception_ptr failure) {
        return self && self->m_lockMessage ? *self->m_lockMessage : failureListText(failure);
    };
    co_return co_await resultOf(runSave(self, std::move(send), FormSubmitPhase::saving, text), text);
}

void AvDesktopProjectEstablishController::dispose()
{
    // Set before the base is torn down, so that notifyFormStateListeners is already silent by then
    // and waiting loads stop at their next check.
    m_disposed = true;
    DesktopProjectEstablishController::dispose();
}
