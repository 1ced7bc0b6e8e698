/*
 * Turns the form's values into the JSON a project save sends. A draft is built empty or from a
 * stored record, then changed through withFields, changeParty and selectCompany, which return a
 * changed copy and leave the original as it was. The validator checks a finished draft, and both
 * commands go through payloadOf, which validates again before it writes a key, so a command object
 * cannot exist for an invalid draft. The customer and peer branches each carry an intent of keep,
 * replace or clear, and that intent decides which company id and name reach the payload.
 */
#include "features/projects/establish/av_project_draft.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/av/av_amount.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

namespace {

bool hasText(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// An absent text is sent as an empty string, so the keys written through this helper are present
// in the payload even when the field was never filled.
Json textJson(const std::optional<QString> &text)
{
    return JsonText::toStd(text.value_or(QString()));
}

// Parses in three stages: the pattern fixes the shape, QDate and QTime reject impossible parts,
// and the write-back comparison rejects what is left. "2024-02-30 10:00:00" has the right shape
// but fails at the date, and "2024-2-3 10:00:00" already fails at the pattern.
std::optional<QDateTime> strictDateTime(const std::optional<QString> &text)
{
    if (!text) {
        return std::nullopt;
    }
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QDateTime value(date, time, Qt::LocalTime);
    // A time inside a daylight-saving gap moves; only a value that writes back the same counts.
    if (!value.isValid() || value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) != *text) {
        return std::nullopt;
    }
    return value;
}

} // namespace

QString avProjectCompanyKindName(AvProjectCompanyKind kind)
{
    return kind == AvProjectCompanyKind::customer ? QStringLiteral("customer") : QStringLiteral("peer");
}

// Copies the id and name of one branch as stored, without checking that they belong together; a
// name without an id shows up later through hasUnresolvedIdentity.
AvProjectCompanyReference AvProjectCompanyReference::fromProject(const AvProjectRecord &record,
                                                                 AvProjectCompanyKind kind)
{
    if (kind == AvProjectCompanyKind::customer) {
        return {record.clientProfileId, record.clientName};
    }
    return {record.peerProfileId, record.peerName};
}

AvProjectCompanyOption AvProjectCompanyOption::fromJson(AvProjectCompanyKind kind, const Json &map)
{
    AvProjectCompanyOption option;
    option.kind = kind;
    // A missing key becomes a null value, so it fails the type check below with the same format
    // error as a fraction or a boolean would.
    const Json id = map.contains("profileId") ? map.at("profileId") : Json();
    if (!id.is_string() && !id.is_number_integer()) {
        throw FormatError(QStringLiteral("AV 公司选项主键格式异常"));
    }
    option.profileId = readStringId(id).trimmed();
    if (option.profileId.isEmpty()) {
        throw FormatError(QStringLiteral("AV 公司选项主键缺失"));
    }
    const JsonFields fields(map, QStringLiteral("AV 公司选项文本格式异常"));
    option.customerShortName = fields.strictText("customerShortName");
    // Read for its type check alone: a title in the wrong format rejects the option, but the value
    // is not kept.
    fields.strictText("invoiceTitle");
    option.companyType = fields.strictText("companyType");
    option.status = fields.strictText("status");
    return option;
}

// A missing type or status is no contradiction here. selectCompany is stricter about the type and
// refuses an option that carries none.
bool AvProjectCompanyOption::contradictsSource() const
{
    return (companyType && *companyType != avProjectCompanyKindName(kind)) ||
           (status && *status != QStringLiteral("enabled"));
}

// The id this branch would save. Keep takes it from the stored reference, replace from the chosen
// option, and clear has none even though the reference is still held.
std::optional<QString> AvProjectCompanyEdit::selectedId() const
{
    switch (intent) {
    case AvProjectCompanyEditIntent::keep:
        return reference ? reference->id : std::nullopt;
    case AvProjectCompanyEditIntent::replace:
        return option ? std::optional<QString>(option->profileId) : std::nullopt;
    case AvProjectCompanyEditIntent::clear:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> AvProjectCompanyEdit::selectedName() const
{
    switch (intent) {
    case AvProjectCompanyEditIntent::keep:
        return reference ? reference->name : std::nullopt;
    case AvProjectCompanyEditIntent::replace:
        return option ? option->customerShortName : std::nullopt;
    case AvProjectCompanyEditIntent::clear:
        // An empty but present name, unlike the null of a branch that has no reference. It keeps a
        // cleared branch from counting as unresolved.
        return QString();
    }
    return std::nullopt;
}

// True when a company name is known but no id goes with it, as for a stored project with the name
// "ABC" and a null id. Such a draft fails validation until the branch is cleared or a company is
// selected.
bool AvProjectCompanyEdit::hasUnresolvedIdentity() const
{
    return !selectedId() && !selectedName().value_or(QString()).trimmed().isEmpty();
}

// Keeps the reference to the stored company but drops the option, which holds the rule that an
// option exists only with the replace intent.
AvProjectCompanyEdit AvProjectCompanyEdit::cleared() const
{
    return {kind, AvProjectCompanyEditIntent::clear, reference, std::nullopt};
}

AvProjectDraftFields AvProjectDraftFields::fromProject(const AvProjectRecord &record)
{
    AvProjectDraftFields fields;
    fields.projectName = record.projectName;
    fields.projectManagerId = record.projectManagerId;
    fields.projectManagerName = record.projectManagerName;
    fields.clientPrincipal = record.clientPrincipal;
    fields.establishDate = record.establishDate;
    fields.entryDate = record.entryDate;
    fields.exitDate = record.exitDate;
    fields.contractFinalPaymentTime = record.contractFinalPaymentTime;
    fields.initialProjectAmount = record.initialProjectAmount;
    fields.attachmentUrl = record.attachmentUrl;
    fields.remark = record.remark;
    return fields;
}

AvProjectDraft::AvProjectDraft()
{
    m_customer.kind = AvProjectCompanyKind::customer;
    m_peer.kind = AvProjectCompanyKind::peer;
}

// Both branches receive their stored reference whatever the kind, and both keep the default
// intent. A record that names both companies therefore stays visible as a conflict instead of
// losing one of them silently.
AvProjectDraft AvProjectDraft::fromProject(const AvProjectRecord &record)
{
    AvProjectDraft draft;
    draft.m_project = record;
    draft.m_fields = AvProjectDraftFields::fromProject(record);
    switch (record.companyReferenceState()) {
    case AvProjectCompanyReferenceState::customer:
        draft.m_kind = AvProjectCompanyKind::customer;
        break;
    case AvProjectCompanyReferenceState::peer:
        draft.m_kind = AvProjectCompanyKind::peer;
        break;
    // For the remaining states the kind stays empty, so validation reports the company field until
    // changeParty chooses a branch.
    default:
        break;
    }
    draft.m_customer.reference =
        AvProjectCompanyReference::fromProject(record, AvProjectCompanyKind::customer);
    draft.m_peer.reference = AvProjectCompanyReference::fromProject(record, AvProjectCompanyKind::peer);
    return draft;
}

bool AvProjectDraft::hasUnresolvedIdentity() const
{
    return m_customer.hasUnresolvedIdentity() || m_peer.hasUnresolvedIdentity();
}

// Works on selected ids, so a cleared branch no longer conflicts even though its reference still
// names a company.
bool AvProjectDraft::hasConflictingReferences() const
{
    return m_customer.selectedId().has_value() && m_peer.selectedId().has_value();
}

AvProjectDraft AvProjectDraft::withFields(AvProjectDraftFields fields) const
{
    AvProjectDraft copy = *this;
    copy.m_fields = std::move(fields);
    return copy;
}

// Clears each branch that is not the chosen kind; with no kind, both are cleared. Going from
// customer to peer and back does not restore the customer: that branch stays cleared until
// selectCompany fills it.
AvProjectDraft AvProjectDraft::changeParty(std::optional<AvProjectCompanyKind> kind) const
{
    // Choosing the current kind again changes nothing, unless both branches hold an id. In that
    // case the call goes on and clears the other branch, which is how a conflicting stored project
    // is resolved without switching kind.
    if (kind && kind == m_kind && !hasConflictingReferences()) {
        return *this;
    }
    AvProjectDraft copy = *this;
    copy.m_kind = kind;
    if (kind != AvProjectCompanyKind::customer) {
        copy.m_customer = m_customer.cleared();
    }
    if (kind != AvProjectCompanyKind::peer) {
        copy.m_peer = m_peer.cleared();
    }
    return copy;
}

// Needs changeParty first, since the option must match the kind already chosen. The selected
// branch becomes replace and the other one is cleared, so the result never has two selected ids.
AvProjectDraft AvProjectDraft::selectCompany(const AvProjectCompanyOption &option) const
{
    if (!m_kind || option.kind != *m_kind) {
        throw ArgumentError(QStringLiteral("option"), QStringLiteral("请先选择对应的 AV 立项对象分支"));
    }
    const AvProjectCompanyEdit &branch = option.kind == AvProjectCompanyKind::customer ? m_customer : m_peer;
    // An absent companyType compares unequal to the name and is refused here. An absent status
    // passes, because contradictsSource only objects to a status that is present and not
    // "enabled".
    if (option.kind != branch.kind || option.companyType != avProjectCompanyKindName(branch.kind) ||
        option.contradictsSource()) {
        throw ArgumentError(QStringLiteral("option"),
                            QStringLiteral("AV 立项公司选项与当前分支或来源不一致"));
    }
    AvProjectDraft copy = *this;
    AvProjectCompanyEdit replaced{branch.kind, AvProjectCompanyEditIntent::replace, branch.reference, option};
    if (option.kind == AvProjectCompanyKind::customer) {
        copy.m_customer = replaced;
        copy.m_peer = m_peer.cleared();
    } else {
        copy.m_peer = replaced;
        copy.m_customer = m_customer.cleared();
    }
    return copy;
}

// The text for what() is made from message(), which reads m_validation. That member must stay
// declared before m_what, or it would be read before it is initialized.
AvProjectCommandValidationException::AvProjectCommandValidationException(AvProjectDraftValidation validation)
    : m_validation(std::move(validation))
    , m_what(message().toUtf8())
{}

QString AvProjectCommandValidationException::message() const
{
    return m_validation.firstMessage().value_or(QStringLiteral("AV 立项字段校验失败"));
}

bool AvProjectDraftValidator::isIdentity(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty() || text->trimmed() != *text) {
        return false;
    }
    // The comma matters most for attachments, whose ids are joined with commas in one string: an
    // id containing one would be split into two.
    for (const QChar c : *text) {
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(':') || c == QLatin1Char('/') ||
            c == QLatin1Char('\\')) {
            return false;
        }
    }
    return true;
}

bool AvProjectDraftValidator::isStrictDateTime(const std::optional<QString> &text)
{
    return strictDateTime(text).has_value();
}

// Collects the errors of all fields in one pass instead of stopping at the first.
// attachmentOptional only allows the attachment text to be missing; ids that are given are still
// checked.
AvProjectDraftValidation AvProjectDraftValidator::validate(const AvProjectDraft &draft,
                                                           bool attachmentOptional)
{
    AvProjectDraftValidation errors;
    auto put = [&errors](AvProjectField field, const QString &message) {
        errors = errors.put(field, message);
    };
    const AvProjectDraftFields &fields = draft.fields();
    if (!hasText(fields.projectName)) {
        put(AvProjectField::projectName, QStringLiteral("请填写项目名称"));
    }
    // The order matters: the kind is dereferenced below only after this check has shown that it is
    // set. A branch with neither id nor name is not unresolved, so the identity check that follows
    // is what catches it.
    bool companyValid = draft.kind() && !draft.hasConflictingReferences() && !draft.hasUnresolvedIdentity();
    if (companyValid) {
        const AvProjectCompanyEdit &branch =
            *draft.kind() == AvProjectCompanyKind::customer ? draft.customer() : draft.peer();
        companyValid = isIdentity(branch.selectedId());
    }
    if (!companyValid) {
        put(AvProjectField::company, QStringLiteral("请选择客户或同行，且只能选择一类公司"));
    }
    if (!hasText(fields.clientPrincipal)) {
        put(AvProjectField::clientPrincipal, QStringLiteral("请填写客户负责人"));
    }
    if (!isIdentity(fields.projectManagerId) || !hasText(fields.projectManagerName)) {
        put(AvProjectField::projectManager, QStringLiteral("请选择项目负责人"));
    }
    const auto establish = strictDateTime(fields.establishDate);
    const auto entry = strictDateTime(fields.entryDate);
    const auto exit = strictDateTime(fields.exitDate);
    const QString dateMessage = QStringLiteral("请填写有效日期时间");
    if (!establish) {
        put(AvProjectField::establishDate, dateMessage);
    }
    if (!entry) {
        put(AvProjectField::entryDate, dateMessage);
    }
    if (!exit) {
        put(AvProjectField::exitDate, dateMessage);
    }
    // The order of two dates is compared only when both parsed, so a field gets either the format
    // message or the order message, not both. Equal times pass: entry may be at the very moment of
    // establishment.
    if (establish && entry && *entry < *establish) {
        put(AvProjectField::entryDate, QStringLiteral("进场时间不能早于立项日期"));
    }
    if (entry && exit && *exit < *entry) {
        put(AvProjectField::exitDate, QStringLiteral("撤场时间不能早于进场时间"));
    }
    // Optional: null and the empty string both pass, but a text of blanks is not empty and is
    // rejected as a bad date.
    if (fields.contractFinalPaymentTime && !fields.contractFinalPaymentTime->isEmpty() &&
        !strictDateTime(fields.contractFinalPaymentTime)) {
        put(AvProjectField::contractFinalPaymentTime, QStringLiteral("请填写有效的合同尾款时间"));
    }
    if (!avAmountNumber(fields.initialProjectAmount.value_or(QString()))) {
        put(AvProjectField::initialProjectAmount, QStringLiteral("初始立项金额须为有效正数，保留两位小数"));
    }
    const QString attachmentUrl = fields.attachmentUrl.value_or(QString());
    bool attachmentsValid = attachmentOptional || hasText(fields.attachmentUrl);
    if (attachmentsValid && !attachmentUrl.isEmpty()) {
        // split keeps empty parts, so "a,,b" and a trailing comma fail just as "a, b" does with
        // its blank.
        for (const QString &part : attachmentUrl.split(QLatin1Char(','))) {
            if (!isIdentity(part)) {
                attachmentsValid = false;
                break;
            }
        }
    }
    if (!attachmentsValid) {
        put(AvProjectField::attachment, QStringLiteral("请提供上传成功的附件文件标识"));
    }
    return errors;
}

namespace {

// The single place where a draft becomes JSON. Create and update share it, so a key added here
// reaches both requests.
Json payloadOf(const AvProjectDraft &draft, bool attachmentOptional)
{
    const AvProjectDraftValidation validation = AvProjectDraftValidator::validate(draft, attachmentOptional);
    if (!validation.isValid()) {
        throw AvProjectCommandValidationException(validation);
    }
    const AvProjectDraftFields &fields = draft.fields();
    Json payload = Json::object();
    payload["projectName"] = textJson(fields.projectName);
    // A cleared branch sends an empty name and no id key. A kept or replaced branch sends the id
    // and name it has, and a branch without a reference writes neither key, as in a new draft
    // where no party was left.
    const auto branch = [&payload](const AvProjectCompanyEdit &edit, const char *idKey, const char *nameKey) {
        const bool cleared = edit.intent == AvProjectCompanyEditIntent::clear;
        if (!cleared) {
            if (const auto id = edit.selectedId()) {
                payload[idKey] = JsonText::toStd(*id);
            }
        }
        if (cleared) {
            payload[nameKey] = "";
        } else if (const auto name = edit.selectedName()) {
            payload[nameKey] = JsonText::toStd(*name);
        }
    };
    branch(draft.customer(), "clientProfileId", "clientName");
    branch(draft.peer(), "peerProfileId", "peerName");
    payload["clientPrincipal"] = textJson(fields.clientPrincipal);
    payload["projectManagerId"] = textJson(fields.projectManagerId);
    payload["projectManagerName"] = textJson(fields.projectManagerName);
    payload["establishDate"] = textJson(fields.establishDate);
    payload["entryDate"] = textJson(fields.entryDate);
    payload["exitDate"] = textJson(fields.exitDate);
    // The dereference relies on the validation above, which ran the same conversion on the same
    // text and refused the draft when it gave no number.
    payload["initialProjectAmount"] = *avAmountNumber(fields.initialProjectAmount.value_or(QString()));
    // Null leaves the key out, while an empty string is sent as an empty value, so the two are
    // different requests.
    if (fields.contractFinalPaymentTime) {
        payload["contractFinalPaymentTime"] = JsonText::toStd(*fields.contractFinalPaymentTime);
    }
    payload["attachmentUrl"] = textJson(fields.attachmentUrl);
    payload["remark"] = textJson(fields.remark);
    return payload;
}

} // namespace

AvProjectCreateCommand::AvProjectCreateCommand(const AvProjectDraft &draft, bool attachmentOptional)
{
    if (draft.project()) {
        throw ArgumentError(QStringLiteral("draft"), QStringLiteral("已有项目草稿不能作为新建命令提交"));
    }
    m_payload = payloadOf(draft, attachmentOptional);
}

AvProjectUpdateCommand::AvProjectUpdateCommand(QString projectId, Json payload)
    : m_projectId(std::move(projectId))
    , m_payload(std::move(payload))
{}

// The id must equal that of the record the draft was built from, so edits made on one project
// cannot be sent under the id of another.
AvProjectUpdateCommand AvProjectUpdateCommand::fromDraft(const AvProjectDraft &draft, bool attachmentOptional,
                                                         const QString &projectId)
{
    if (!AvProjectDraftValidator::isIdentity(projectId) || !draft.project() ||
        draft.project()->projectId != projectId) {
        throw ArgumentError(QStringLiteral("projectId"),
                            QStringLiteral("修改项目必须与请求读取的原项目一致"));
    }
    return AvProjectUpdateCommand(projectId, payloadOf(draft, attachmentOptional));
}

Json AvProjectUpdateCommand::toWebPayload() const
{
    Json web = Json::object();
    web["projectId"] = JsonText::toStd(m_projectId);
    // payloadOf writes no "projectId", so this copy cannot overwrite the id set above.
    for (auto it = m_payload.begin(); it != m_payload.end(); ++it) {
        web[it.key()] = it.value();
    }
    return web;
}
