/*
 * Serves the av settlement form: lists projects, ratios and users, loads one project or one stored
 * settlement, handles attachments, and saves. Project details are kept as received in a hash keyed
 * by project id, inside a state object held by shared pointer. getProjectDetail and getSettlement
 * fill that hash; save reads it, so one of them has to finish for a project before a submit or
 * update of it can pass. Coroutines take their own shared pointer before the first co_await, so
 * work in flight does not need the repository to stay alive. avBody shapes the request from the
 * payload, the cached detail and the tenant's capability.
 */
#include "features/settlements/av_project_settlement_repository.h"

#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/forms/shown_records.h"
#include "core/number_rule.h"
#include "features/av/av_amount.h"
#include "features/project_management/av_project_form_transport.h"

#include <cmath>

namespace {

const QString avProjectOptionsPath = QStringLiteral("/av/selector/project/data-scope/options");
const QString avProjectDetailPath = QStringLiteral("/av/selector/project/data-scope/");
const QString avCostDetailPath = QStringLiteral("/av/project/settlement/project/%1/cost-detail");
const QString avRatioOptionsPath = QStringLiteral("/av/selector/ratio/options");
const QString avUsersPath = QStringLiteral("/system/user/list");
const QString avSettlementPath = QStringLiteral("/av/project/settlement/");
const QString avSavePath = QStringLiteral("/av/project/settlement/save");
const QString avReloadProject = QStringLiteral("请重新选择项目并加载详情");

// Asks for one page of at most 200 projects; getProjectOptions never requests a second page.
QueryParameters avProjectOptionsQuery()
{
    return {{QStringLiteral("selectable"), QStringLiteral("true")},
            {QStringLiteral("excludeSubmittedSettlement"), QStringLiteral("true")},
            {QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("200")}};
}

// The caller chooses the matching field: the bonus rates are looked up by ratioName, the allocated
// expense rate by ratioCode.
QueryParameters avRatioQuery(const QString &key, const QString &value, const QString &pageSize)
{
    return {{key, value},
            {QStringLiteral("status"), QStringLiteral("enabled")},
            {QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), pageSize}};
}

QueryParameters avUsersQuery()
{
    return {{QStringLiteral("status"), QStringLiteral("0")},
            {QStringLiteral("pageNum"), QStringLiteral("1")},
            {QStringLiteral("pageSize"), QStringLiteral("1000")}};
}

QueryParameters avCostTypeQuery(const QString &costType)
{
    return {{QStringLiteral("costType"), costType}};
}

// Pairs each cost mode with the detail's key for its figure. otherCost and allocatedCost are not
// listed, so getProjectDetail does not refuse a detail that lacks them.
QList<std::pair<SettlementCostMode, const char *>> avAutomaticFigures(const SettlementCapability &capability)
{
    return {{capability.laborCost, "laborCost"},
            {capability.materialCost, "materialCost"},
            {capability.paymentAmount, "paymentAmount"},
            {capability.reimbursementAmount, "reimbursementAmount"},
            {capability.costEntryAmount, "costEntryAmount"}};
}

// The automatic figure the service sent under the key, as a finite number.
bool avHoldsNumber(const Json &detail, const char *key)
{
    const auto found = detail.find(key);
    // An explicit JSON null counts the same as a missing key.
    if (found == detail.end() || found->is_null()) {
        return false;
    }
    if (found->is_number()) {
        return std::isfinite(found->get<double>());
    }
    // A figure may also arrive as text; it counts only if Decimal can parse it, so an empty or
    // worded string is refused.
    return found->is_string() && Decimal::parse(JsonText::toQString(found->get_ref<const std::string &>()));
}

// More than 15 significant digits cannot reach the service's double unchanged.
void avRequireExact(const std::optional<Decimal> &amount, const QString &subject)
{
    // An absent amount passes. Rounding comes first, so decimals past the second do not count:
    // 1234567890123.456 is tested as 1234567890123.46, which has 15 digits, while
    // 12345678901234.56 has 16.
    if (amount && !avExactAmountNumber(amount->round(2))) {
        throw StateError(
            QStringLiteral("%1最多 %2 位有效数字").arg(subject).arg(NumberRule::maxSignificantDigits));
    }
}

} // namespace

AvProjectSettlementRepository::AvProjectSettlementRepository(
    std::shared_ptr<AvProjectFormTransport> transport, CapabilityProvider capability)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
    m_state->capability = std::move(capability);
}

AvProjectSettlementRepository::~AvProjectSettlementRepository() = default;

std::optional<Json> AvProjectSettlementRepository::cachedDetail(const QString &projectId) const
{
    const auto found = m_state->details.constFind(projectId);
    if (found == m_state->details.cend()) {
        return std::nullopt;
    }
    // The caller gets a copy, so a later reload of the project does not change it.
    return *found;
}

QCoro::Task<QList<SettlementProjectVo>> AvProjectSettlementRepository::getProjectOptions()
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    const QList<Json> rows = co_await transport->rows(avProjectOptionsPath, avProjectOptionsQuery());
    co_return shownAs(rows, &SettlementProjectVo::fromJson);
}

QCoro::Task<ProjectSettlementDetailVo> AvProjectSettlementRepository::getProjectDetail(QString projectId)
{
    const std::shared_ptr<State> state = m_state;
    const Json detail = co_await state->transport->get(avProjectDetailPath + encodePathSegment(projectId));
    if (!detail.is_object()) {
        throw FormatError(QStringLiteral("项目详情响应格式异常"));
    }
    const auto id = detail.find("projectId");
    // The ids are compared exactly, without the trimming getSettlement does. A detail for another
    // project stops here, before it could be cached under the wrong id.
    if (id == detail.end() || id->is_null() || JsonText::textOf(*id) != projectId) {
        throw StateError(QStringLiteral("项目详情与选择不一致"));
    }
    // Asked for after the response has arrived, so the check follows the rules in force now, not
    // those from when the request was sent.
    const SettlementCapability capability = state->capability();
    for (const auto &[mode, key] : avAutomaticFigures(capability)) {
        // Only automatic kinds need a figure from the service; for a manual or hidden kind a
        // missing one is accepted.
        if (mode == SettlementCostMode::automatic && !avHoldsNumber(detail, key)) {
            throw StateError(QStringLiteral("项目自动成本缺失，请重新加载"));
        }
    }
    // Parsed before the insert, so that a detail fromJson throws on never reaches the cache.
    ProjectSettlementDetailVo read = ProjectSettlementDetailVo::fromJson(detail);
    state->details.insert(projectId, detail);
    co_return read;
}

QCoro::Task<QList<CostDetailVo>> AvProjectSettlementRepository::getCostDetail(QString projectId,
                                                                              QString costType)
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    // Cost lines are read anew on each call and are not kept in the shared state.
    const QList<Json> rows = co_await transport->rows(avCostDetailPath.arg(encodePathSegment(projectId)),
                                                      avCostTypeQuery(costType));
    co_return shownAs(rows, &CostDetailVo::fromJson);
}

QCoro::Task<QList<RatioVo>> AvProjectSettlementRepository::getBonusRateOptions()
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    const QList<Json> rows = co_await transport->rows(
        avRatioOptionsPath,
        avRatioQuery(QStringLiteral("ratioName"), QStringLiteral("项目奖金比例"), QStringLiteral("100")));
    co_return shownAs(rows, &RatioVo::fromJson);
}

QCoro::Task<QList<RatioVo>> AvProjectSettlementRepository::getAllocatedExpenseRateOptions()
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    const QList<Json> rows = co_await transport->rows(
        avRatioOptionsPath, avRatioQuery(QStringLiteral("ratioCode"),
                                         QStringLiteral("ALLOCATED_EXPENSE_RATE"), QStringLiteral("20")));
    co_return shownAs(rows, &RatioVo::fromJson);
}

QCoro::Task<QList<SystemUserVo>> AvProjectSettlementRepository::getUserOptions()
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    const QList<Json> rows = co_await transport->rows(avUsersPath, avUsersQuery());
    co_return shownAs(rows, &SystemUserVo::fromJson);
}

QCoro::Task<SettlementSubmitBo> AvProjectSettlementRepository::getSettlement(QString settlementId)
{
    const std::shared_ptr<State> state = m_state;
    const Json stored = co_await state->transport->get(avSettlementPath + encodePathSegment(settlementId));
    if (!stored.is_object()) {
        throw StateError(QStringLiteral("项目结算详情响应格式异常"));
    }
    SettlementSubmitBo bo = SettlementSubmitBo::fromJson(stored);
    // Both ids are trimmed, so surrounding blanks do not count as a mismatch. The check precedes
    // the project request, because bo.projectId can be relied on only if this is the settlement
    // asked for.
    if (!bo.settlementId || bo.settlementId->trimmed() != settlementId.trimmed()) {
        throw StateError(QStringLiteral("项目结算详情与当前单据不一致"));
    }
    // The stored settlement's project, kept as received so that the save sends its snapshot.
    const Json detail = co_await state->transport->get(avProjectDetailPath + encodePathSegment(bo.projectId));
    // Unlike getProjectDetail, this neither throws on a detail that is not an object nor checks
    // the automatic figures; the settlement is still returned. Without an insert here or an
    // earlier load of the project, the later save throws avReloadProject.
    if (detail.is_object()) {
        state->details.insert(bo.projectId, detail);
    }
    co_return bo;
}

QCoro::Task<QList<UploadResult>> AvProjectSettlementRepository::loadAttachments(QString ids)
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    // A session may have no requester, or a requester without an API client; both end in the same
    // error below, since OssResourceApi needs a client to work on.
    ApiClient *client =
        transport->session().requester ? transport->session().requester->apiClient() : nullptr;
    if (!client) {
        throw StateError(QStringLiteral("AV 附件读取需要 AV 管理会话"));
    }
    co_return co_await OssResourceApi(*client).listByIds(std::move(ids), transport->session().scope);
}

QCoro::Task<OssUploadResult> AvProjectSettlementRepository::uploadAttachment(QString filePath,
                                                                             QString fileName)
{
    const std::shared_ptr<AvProjectFormTransport> transport = m_state->transport;
    co_return co_await transport->upload(std::move(filePath), std::move(fileName));
}

QCoro::Task<void> AvProjectSettlementRepository::submitSettlement(SettlementSubmitBo bo)
{
    const std::shared_ptr<State> state = m_state;
    // Runs ahead of the cache check, so that a failed right check is what the user hears of first,
    // not a request to reload the project.
    state->transport->authorize();
    if (!state->details.contains(bo.projectId)) {
        throw StateError(avReloadProject);
    }
    co_await save(state, std::move(bo));
}

QCoro::Task<void> AvProjectSettlementRepository::updateSettlement(SettlementSubmitBo bo)
{
    // Has to be checked here: save takes a blank id to mean a new settlement, so without this an
    // update would create one.
    if (!bo.settlementId || bo.settlementId->trimmed().isEmpty()) {
        throw StateError(QStringLiteral("缺少项目结算单标识"));
    }
    co_await save(m_state, std::move(bo));
}

Json AvProjectSettlementRepository::avBody(const SettlementSubmitBo &bo, const Json &detail,
                                           const SettlementCapability &capability)
{
    // Starts from the whole payload and takes away what the tenant's rules do not let the user
    // enter. With labor automatic and material manual, laborCost and laborAttachmentUrl go while
    // materialCost and materialAttachmentUrl stay. Erasing a key that is absent does nothing.
    Json body = bo.toJson();
    body.erase("status");
    body.erase("approveStatus");
    // Automatic and hidden figures are treated alike: whatever the form holds for them is not
    // sent.
    const auto manual = [](SettlementCostMode mode) { return mode == SettlementCostMode::manual; };
    if (!manual(capability.laborCost)) {
        body.erase("laborCost");
    }
    if (!manual(capability.materialCost)) {
        body.erase("materialCost");
    }
    if (!manual(capability.otherCost)) {
        body.erase("otherCost");
    }
    if (!manual(capability.laborCost)) {
        body.erase("laborAttachmentUrl");
    }
    if (!manual(capability.materialCost)) {
        body.erase("materialAttachmentUrl");
    }
    // The other attachments depend on manualSettlement, not on the otherCost mode that decides the
    // figure above.
    if (!capability.manualSettlement) {
        body.erase("otherAttachmentUrl");
    }
    // An allocated cost is sent in automatic mode as well as manual; only hidden removes it.
    if (capability.allocatedCost == SettlementCostMode::hidden) {
        body.erase("allocatedCost");
    }
    if (!capability.performanceBonus) {
        body.erase("bonusRate");
        // An explicit empty list replaces the form's items, so no bonus line is sent for a tenant
        // without the bonus part.
        body["bonusItems"] = Json::array();
    }
    // The snapshot is the detail's as received, not a text made of it.
    const std::pair<const char *, const char *> snapshot[] = {
        {"projectNo", "projectNo"},
        {"projectNameSnapshot", "projectName"},
        {"clientNameSnapshot", "clientName"},
        {"clientPrincipalSnapshot", "clientPrincipal"},
        {"projectManagerId", "projectManagerId"},
        {"projectManagerNameSnapshot", "projectManagerName"},
    };
    for (const auto &[key, source] : snapshot) {
        const auto found = detail.find(source);
        // A missing or null source leaves the body's own value standing; otherwise the detail's
        // value overwrites what the form sent.
        if (found != detail.end() && !found->is_null()) {
            body[key] = *found;
        }
    }
    return body;
}

QCoro::Task<void> AvProjectSettlementRepository::save(std::shared_ptr<State> state, SettlementSubmitBo bo)
{
    // The iterator is used only up to avBody, ahead of the first co_await. Past a suspension
    // another load could insert into the hash and invalidate it.
    const auto cached = state->details.constFind(bo.projectId);
    if (cached == state->details.cend()) {
        throw StateError(avReloadProject);
    }
    // Zero passes this check; draftRefusal in the desktop controller is stricter and wants an
    // amount above zero.
    if (bo.finalReceivableAmount.isNegative()) {
        throw StateError(QStringLiteral("最终应收金额无效"));
    }
    // Too many digits are refused under the same message as a negative amount, unlike the costs
    // below, which name the digit limit.
    if (!avExactAmountNumber(bo.finalReceivableAmount.round(2))) {
        throw StateError(QStringLiteral("最终应收金额无效"));
    }
    avRequireExact(bo.laborCost, QStringLiteral("人工成本"));
    avRequireExact(bo.materialCost, QStringLiteral("材料成本"));
    avRequireExact(bo.otherCost, QStringLiteral("其他费用"));
    avRequireExact(bo.allocatedCost, QStringLiteral("待摊费用"));
    // One bonus item that cannot be sent exactly refuses the whole save before anything goes out.
    for (const SettlementBonusItemBo &item : bo.bonusItems) {
        avRequireExact(item.bonusAmount, QStringLiteral("奖金分配金额"));
    }
    const Json body = avBody(bo, *cached, state->capability());
    // The id alone chooses between creating and updating, whichever public method led here; both
    // calls use the same path and body.
    if (!bo.settlementId || bo.settlementId->trimmed().isEmpty()) {
        co_await state->transport->save(avSavePath, body);
    } else {
        co_await state->transport->update(avSavePath, body);
    }
}
