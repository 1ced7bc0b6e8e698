/*
 * Carries one av material issue form from its option lists to its save body. Replies come in
 * through the guarded `get` of the transport base and pass the strict `id`, `number` and `rows`
 * checks before they become value objects, so one bad row refuses the whole reply. An edit starts
 * with `loadEditable`, whose detail object is then handed to `command` as the original that the
 * body is compared with. The repository, project source, controller and profile loader are built
 * on demand around the form. They share its disposed flag through the session check, so `dispose`
 * also ends the work of requests still running. The form has to be owned by a shared_ptr, because
 * its reads and helpers take shared or weak references to it.
 */
#include "features/material_issues/av_material_issue_form.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/session/session_registry.h"
#include "features/av/av_amount.h"
#include "features/material_issues/av_material_issue_repository.h"
#include "features/material_issues/av_material_issue_sources.h"
#include "features/material_issues/material_issues_av_routes.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "features/projects/project_selector.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

const QString inboundOperation = QStringLiteral("inbound");
const QString outboundOperation = QStringLiteral("outbound");
// Serves both for amounts that fail to parse or are out of range and for amounts that
// `exactNumber` can't turn into a JSON number.
const QString invalidNumberText = QStringLiteral("物料数量或金额无效，请重新加载");
const QString identityMismatchText = QStringLiteral("出入库申请身份不一致，请检查项目和明细");
// Also thrown by `command` when a line carries a line id that doesn't belong to its material, not
// just for a material listed twice.
const QString repeatedMaterialText = QStringLiteral("物料不能重复，请检查明细");
constexpr int materialPageSize = 200;

AvFormTransportTexts materialIssueTexts()
{
    AvFormTransportTexts texts = AvFormTransportTexts::of(QStringLiteral("出入库申请"));
    texts.createRefused = QStringLiteral("当前无新增权限");
    texts.editRefused = QStringLiteral("当前无编辑权限");
    texts.replyRefusal = AvFormTransportTexts::ReplyRefusal::stateError;
    texts.replyRefused = QStringLiteral("请求失败，请核实后重试");
    return texts;
}

// The stored application's text under the key; none when missing or null.
std::optional<QString> storedText(const Json &stored, const char *key)
{
    return JsonFields(stored).optionalText(key);
}

// Treats an empty text like a missing one, so that a new line with an empty line id equals the "no
// id expected" case in `command`.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// The JSON number the av service stores exactly, else the invalid-amount refusal.
Json exactNumber(const Decimal &value)
{
    const std::optional<Json> number = avExactAmountNumber(value);
    if (!number) {
        throw FormatError(invalidNumberText);
    }
    return *number;
}

// Pages count from 1. The size sent here must stay the one `readMaterials` compares with, since a
// shorter page is its sign to stop.
QueryParameters materialPageQuery(int page)
{
    return {{QStringLiteral("pageNum"), QString::number(page)},
            {QStringLiteral("pageSize"), QString::number(materialPageSize)},
            {QStringLiteral("status"), QStringLiteral("enabled")}};
}

} // namespace

std::shared_ptr<AvMaterialIssueForm> AvMaterialIssueForm::create(RightCheck canCreate, RightCheck canEdit,
                                                                 std::shared_ptr<AvFormRequester> requester,
                                                                 AvSafetyStockConfirmation confirmSafetyStock,
                                                                 std::optional<QString> editId,
                                                                 ManagementDomainScope scope,
                                                                 SessionRegistry &registry)
{
    // The null test on the requester comes before the call to `realm()`, and both come before the
    // requester is moved into the session.
    if (scope.businessDomain() != ManagementBusinessDomain::av || !requester ||
        requester->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("需要 AV 管理会话"));
    }
    // The flag is made before the form, because the session check needs it first. The check
    // captures the flag and not the form, so the session held by the form's base makes no
    // ownership cycle.
    auto disposed = std::make_shared<bool>(false);
    AvFormTransportSession session = AvFormTransportSession::over(std::move(requester), scope, &registry);
    session.ensureCurrent = [disposed, registry = QPointer<SessionRegistry>(&registry), scope] {
        // A destroyed registry leaves the QPointer null, which counts as no current scope and is
        // refused like a changed one.
        const auto current = registry ? registry->managementDomainScope() : std::nullopt;
        if (*disposed || !current || !(*current == scope)) {
            throw StateError(scopeChangedText);
        }
    };
    return std::make_shared<AvMaterialIssueForm>(Passkey{}, std::move(session), std::move(disposed),
                                                 std::move(canCreate), std::move(canEdit),
                                                 std::move(confirmSafetyStock), std::move(editId));
}

// The base is initialised before the members, so `editId` is still intact when it decides whether
// an edit right is passed. Moving it into `m_editId` happens afterwards.
AvMaterialIssueForm::AvMaterialIssueForm(Passkey, AvFormTransportSession session,
                                         std::shared_ptr<bool> disposed, RightCheck canCreate,
                                         RightCheck canEdit, AvSafetyStockConfirmation confirmSafetyStock,
                                         std::optional<QString> editId)
    : AvFormTransport(registeredMaterialIssuesAvArea(), materialIssueTexts(), std::move(session),
                      std::move(canCreate),
                      editId ? std::optional<RightCheck>(std::move(canEdit)) : std::nullopt)
    , m_disposed(std::move(disposed))
    , m_confirmSafetyStock(std::move(confirmSafetyStock))
    , m_editId(std::move(editId))
{}

// Defined here and not in the header, where the types held by the unique_ptr members are only
// forward declared and couldn't be deleted.
AvMaterialIssueForm::~AvMaterialIssueForm() = default;

// The repository gets a weak reference because the form owns it; a shared one would keep both
// alive for good. The project source and the profile loader are built the same way.
std::shared_ptr<AvMaterialIssueRepository> AvMaterialIssueForm::repository()
{
    if (!m_repository) {
        m_repository = std::make_shared<AvMaterialIssueRepository>(weak_from_this());
    }
    return m_repository;
}

std::shared_ptr<AvMaterialIssueProjects> AvMaterialIssueForm::projectSource()
{
    if (!m_projects) {
        m_projects = std::make_shared<AvMaterialIssueProjects>(weak_from_this());
    }
    return m_projects;
}

WarehouseInController &AvMaterialIssueForm::controller()
{
    if (!m_controller) {
        m_controller =
            std::make_unique<WarehouseInController>(repository(), projectSource(), &refusalOrUserMessage);
    }
    return *m_controller;
}

AvMaterialIssueProfileLoader &AvMaterialIssueForm::user()
{
    if (!m_user) {
        m_user = std::make_unique<AvMaterialIssueProfileLoader>(weak_from_this());
    }
    return *m_user;
}

// The flag is set before the helpers are disposed, so a guarded operation started while they shut
// down is refused already. Nothing here sets it back, so a disposed form can't be used again.
void AvMaterialIssueForm::dispose()
{
    *m_disposed = true;
    // What the form made is ended with it; nobody hears of a reply still on its way.
    if (m_controller) {
        m_controller->dispose();
    }
    if (m_user) {
        m_user->dispose();
    }
}

QString AvMaterialIssueForm::id(const Json &value)
{
    // Null becomes the empty text, which has no digit and so ends in the same refusal as any other
    // malformed id.
    return id(value.is_null() ? QString() : JsonText::textOf(value));
}

// Ids stay text and are never turned into integers, so long ids lose no digits and "007" and "7"
// count as different in the duplicate checks.
QString AvMaterialIssueForm::id(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) {
        throw FormatError(QStringLiteral("表单数据缺少有效身份"));
    }
    return text;
}

Decimal AvMaterialIssueForm::number(const Json &value, bool positive)
{
    // Booleans are turned away before the decimal parser sees them. Of the values parsed, -1 fails
    // in both modes, while 0 passes unless `positive` is set.
    const std::optional<Decimal> parsed = value.is_boolean() ? std::nullopt : Decimal::fromJson(value);
    if (!parsed || parsed->isNegative() || (positive && parsed->isZero())) {
        throw FormatError(invalidNumberText);
    }
    return *parsed;
}

// An empty array is valid and gives an empty list; null, or a single element that isn't an object,
// fails the whole value.
QList<Json> AvMaterialIssueForm::rows(const Json &value)
{
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("表单数据格式异常，请重新加载"));
    }
    QList<Json> result;
    for (const Json &element : value) {
        if (!element.is_object()) {
            throw FormatError(QStringLiteral("表单数据格式异常，请重新加载"));
        }
        result.append(element);
    }
    return result;
}

// Hands over to a static coroutine that takes the form as a shared_ptr by value. The coroutine
// frame then owns the form until the read ends, whereas a member coroutine would hold just a bare
// `this` across its awaits. The other reads follow the same pattern.
QCoro::Task<QList<ProjectVo>> AvMaterialIssueForm::projects(QString keyword) const
{
    return readProjects(shared_from_this(), std::move(keyword));
}

QCoro::Task<QList<ProjectVo>>
AvMaterialIssueForm::readProjects(std::shared_ptr<const AvMaterialIssueForm> form, QString keyword)
{
    const Json data =
        co_await form->get(QStringLiteral("/av/selector/project/options"), projectSelectorQuery(keyword));
    QList<ProjectVo> projects;
    QSet<QString> seen;
    for (const Json &row : rows(data)) {
        const QString projectId = id(JsonFields::member(row, "projectId"));
        if (seen.contains(projectId)) {
            throw FormatError(QStringLiteral("项目选项重复"));
        }
        seen.insert(projectId);
        projects.append(ProjectVo::fromJson(row));
    }
    co_return projects;
}

QCoro::Task<QList<MaterialOptionVo>> AvMaterialIssueForm::materials() const
{
    return readMaterials(shared_from_this());
}

QCoro::Task<QList<MaterialOptionVo>>
AvMaterialIssueForm::readMaterials(std::shared_ptr<const AvMaterialIssueForm> form)
{
    QList<MaterialOptionVo> materials;
    // Kept across pages, not per page: a material that moves to a later page between two requests
    // is caught as a repeat. It also ends the loop if the service keeps answering with the same
    // full page.
    QSet<QString> seen;
    for (int page = 1;; ++page) {
        const Json data =
            co_await form->get(QStringLiteral("/av/selector/material/options"), materialPageQuery(page));
        const QList<Json> pageRows = rows(data);
        for (const Json &row : pageRows) {
            const QString materialId = id(JsonFields::member(row, "materialId"));
            if (seen.contains(materialId)) {
                throw FormatError(QStringLiteral("物料分页重复，请重新加载"));
            }
            seen.insert(materialId);
            // Called for the refusal alone; the parsed values are dropped and `MaterialOptionVo`
            // reads the row itself.
            number(JsonFields::member(row, "standardPrice"));
            number(JsonFields::member(row, "safeStock"));
            const Json &status = JsonFields::member(row, "status");
            // The type test has to come first, as `get_ref` throws the JSON library's own error on
            // a value that isn't a string.
            if (!status.is_string() || status.get_ref<const std::string &>() != "enabled") {
                throw FormatError(QStringLiteral("物料启用状态已变化，请重新加载"));
            }
            materials.append(MaterialOptionVo::fromJson(row));
        }
        // With 450 materials the pages hold 200, 200 and 50, and the third ends the loop. With
        // exactly 400 a third request is needed, which returns an empty page.
        if (pageRows.size() < materialPageSize) {
            break;
        }
    }
    co_return materials;
}

QCoro::Task<QList<MaterialReturnableItemVo>> AvMaterialIssueForm::returnable(QString projectId) const
{
    return readReturnable(shared_from_this(), std::move(projectId));
}

QCoro::Task<QList<MaterialReturnableItemVo>>
AvMaterialIssueForm::readReturnable(std::shared_ptr<const AvMaterialIssueForm> form, QString projectId)
{
    // Checked before the path is built, so a malformed project id fails without a request.
    const QString checkedId = id(projectId);
    const QueryParameters query = {{QStringLiteral("includeConsumable"), QStringLiteral("true")},
                                   {QStringLiteral("reservePendingInbound"), QStringLiteral("true")}};
    const Json data =
        co_await form->get(QStringLiteral("/av/production/material-issue/project/") +
                               encodePathSegment(checkedId) + QStringLiteral("/returnable-items"),
                           query);
    QList<MaterialReturnableItemVo> items;
    QSet<QString> seen;
    for (const Json &row : rows(data)) {
        const QString materialId = id(JsonFields::member(row, "materialId"));
        if (seen.contains(materialId)) {
            throw FormatError(QStringLiteral("可退物料重复"));
        }
        seen.insert(materialId);
        number(JsonFields::member(row, "availableReturnQuantity"));
        number(JsonFields::member(row, "unitPrice"));
        items.append(MaterialReturnableItemVo::fromJson(row));
    }
    co_return items;
}

QCoro::Task<Json> AvMaterialIssueForm::loadEditable(QString issueId) const
{
    return readEditable(shared_from_this(), std::move(issueId));
}

QCoro::Task<Json> AvMaterialIssueForm::readEditable(std::shared_ptr<const AvMaterialIssueForm> form,
                                                    QString issueId)
{
    // A form made for a new application has no edit id and so refuses every load; the comparison
    // also keeps an edit form to its one application.
    if (!form->m_editId || issueId != *form->m_editId) {
        throw StateError(QStringLiteral("编辑单据身份不一致"));
    }
    const QString checkedId = id(issueId);
    const Json detail =
        co_await form->get(QStringLiteral("/av/production/material-issue/") + encodePathSegment(checkedId));
    if (!detail.is_object()) {
        throw StateError(QStringLiteral("出入库申请详情缺失"));
    }
    const JsonFields fields(detail);
    const QString operationType = fields.text("operationType");
    const QString approveStatus = fields.text("approveStatus");
    // The reply must name the application asked for, be inbound or outbound, and still be a draft
    // that was either not submitted or rejected. Anything else means it can't be edited any more.
    if (fields.text("issueId") != checkedId ||
        (operationType != inboundOperation && operationType != outboundOperation) ||
        fields.text("status") != QLatin1String("draft") ||
        (approveStatus != QLatin1String("not_submitted") && approveStatus != QLatin1String("rejected"))) {
        throw StateError(QStringLiteral("单据身份或状态已变化，无法编辑"));
    }
    // Run for its refusal; the project id itself is left in the detail that is returned.
    id(fields.value("projectId"));
    const QList<Json> lines = rows(fields.value("items"));
    if (lines.isEmpty()) {
        throw StateError(QStringLiteral("出入库申请明细缺失"));
    }
    // Materials and line ids must both be unique, because `command` pairs each stored material
    // with exactly one line id.
    QSet<QString> materialIds;
    QSet<QString> lineIds;
    for (const Json &line : lines) {
        const QString materialId = id(JsonFields::member(line, "materialId"));
        const QString lineId = id(JsonFields::member(line, "issueItemId"));
        if (materialIds.contains(materialId) || lineIds.contains(lineId)) {
            throw StateError(QStringLiteral("出入库申请明细身份重复"));
        }
        materialIds.insert(materialId);
        lineIds.insert(lineId);
    }
    co_return detail;
}

// Works without any request: rights first, then identity, header fields and lines, and the JSON is
// built once all those checks have passed. When editing, `original` is required; when creating,
// one that is given has its lines checked but adds nothing to the body.
Json AvMaterialIssueForm::command(const MaterialIssueBo &bo, const std::optional<Json> &original) const
{
    authorize();
    id(bo.projectId);
    const bool editing = m_editId.has_value();
    if (editing) {
        // The test for a missing original stands first, since the later operands dereference it.
        // The operation type is compared too, so an edit can't turn an inbound application into an
        // outbound one.
        if (!original || bo.issueId.value_or(QString()) != *m_editId ||
            bo.operationType != storedText(*original, "operationType").value_or(QString())) {
            throw StateError(identityMismatchText);
        }
    } else if (bo.issueId && !bo.issueId->isEmpty()) {
        throw StateError(identityMismatchText);
    }
    if (bo.items.isEmpty() ||
        (bo.operationType != inboundOperation && bo.operationType != outboundOperation)) {
        throw StateError(identityMismatchText);
    }
    if (editing) {
        // These fields belong to the stored application and aren't open to editing here, so a
        // difference means the body was made from another or an older state of it.
        if (bo.billNo != storedText(*original, "billNo") ||
            bo.createByName != storedText(*original, "createByName") ||
            bo.deptName != storedText(*original, "deptName") ||
            bo.status != storedText(*original, "status") ||
            bo.approveStatus != storedText(*original, "approveStatus")) {
            throw StateError(QStringLiteral("原单身份或状态不一致"));
        }
    }
    // The stored line id of each stored material.
    QHash<QString, QString> storedLineIds;
    if (original) {
        QSet<QString> lineIds;
        for (const Json &line : rows(JsonFields::member(*original, "items"))) {
            const QString materialId = id(JsonFields::member(line, "materialId"));
            const QString lineId = id(JsonFields::member(line, "issueItemId"));
            if (storedLineIds.contains(materialId) || lineIds.contains(lineId)) {
                throw StateError(QStringLiteral("原单明细身份重复"));
            }
            storedLineIds.insert(materialId, lineId);
            lineIds.insert(lineId);
        }
    }
    QSet<QString> seen;
    for (const MaterialIssueItemBo &line : bo.items) {
        const std::optional<QString> lineId = nonEmpty(line.issueItemId);
        const std::optional<QString> expected =
            editing && storedLineIds.contains(line.materialId)
                ? std::optional<QString>(storedLineIds.value(line.materialId))
                : std::nullopt;
        if (lineId != expected) {
            throw StateError(repeatedMaterialText);
        }
        id(line.materialId);
        if (seen.contains(line.materialId)) {
            throw StateError(repeatedMaterialText);
        }
        seen.insert(line.materialId);
        if (line.quantity.signum() <= 0 || line.unitPrice.signum() <= 0 ||
            (line.quantity * line.unitPrice).signum() <= 0) {
            throw FormatError(invalidNumberText);
        }
    }
    Json body = bo.toJson();
    // Copied as the raw JSON value, so its type stays as the service sent it.
    if (editing && original->contains("createBy")) {
        body["createBy"] = original->at("createBy");
    }
    // Overwrites whatever states the body brought along. A new application starts as an
    // unsubmitted draft, while an edited one keeps its stored states, so a rejected one is still
    // sent as rejected.
    body["status"] = editing ? JsonText::toStd(storedText(*original, "status").value_or(QString())) : "draft";
    body["approveStatus"] = editing
                                ? JsonText::toStd(storedText(*original, "approveStatus").value_or(QString()))
                                : "not_submitted";
    Json &lines = body["items"];
    // Pairs by position, so it relies on `toJson` writing one object per line in the order of
    // `bo.items`.
    for (qsizetype index = 0; index < bo.items.size(); ++index) {
        const MaterialIssueItemBo &line = bo.items.at(index);
        Json &object = lines[std::size_t(index)];
        object["quantity"] = exactNumber(line.quantity);
        object["unitPrice"] = exactNumber(line.unitPrice);
        // The total is worked out from the line and replaces any total in the body. The product is
        // rounded once, in decimal: 1.5 × 2.35 = 3.525 becomes 3.53. Quantity and unit price are
        // sent unrounded.
        object["totalAmount"] = exactNumber((line.quantity * line.unitPrice).round(2, RoundingMode::HalfUp));
    }
    return body;
}
