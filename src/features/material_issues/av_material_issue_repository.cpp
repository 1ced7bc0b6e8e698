/*
 * Carries the material issue form's reads, stock preview and saves through a weakly held
 * AvMaterialIssueForm, and refuses a save when its basis has changed. The operations lock the form
 * first and answer with a refused task when it is gone. An outbound save depends on an earlier
 * previewStock() for the same content, which leaves a pending body that submit() or update() takes
 * and sends. An inbound save needs no preview but is checked against the returnable items. Before
 * an edit is saved, loadForEdit() has to have run, since update() compares a fresh read with the
 * application stored there.
 */
#include "features/material_issues/av_material_issue_repository.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/material_issues/av_material_issue_form.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

const QString changedPreviewText = QStringLiteral("库存预检与当前明细不一致，请重试");
const QString previewAgainText = QStringLiteral("请重新进行出库库存预检");
const QString reopenText = QStringLiteral("原单已变化，请重新打开后编辑");

// Bodies and stored applications are compared by this text, so even a value that is merely written
// differently counts as a change.
QString dumpText(const Json &body)
{
    return QString::fromStdString(body.dump());
}

// The row of the preview reply, after its checks against the lines of the body: its material one of
// theirs and met once, its flags booleans, its quantity the line's, its stock numbers sound.
MaterialStockPreviewItemVo checkedPreviewRow(const Json &row, const QHash<QString, Decimal> &lineQuantities,
                                             QSet<QString> &seen)
{
    const QString materialId = AvMaterialIssueForm::id(JsonFields::member(row, "materialId"));
    // seen spans all rows of one reply, so a second row for the same material is refused even if
    // both rows are sound in themselves.
    if (seen.contains(materialId) || !lineQuantities.contains(materialId) ||
        !JsonFields::member(row, "stockEnough").is_boolean() ||
        !JsonFields::member(row, "belowSafeStock").is_boolean()) {
        throw FormatError(changedPreviewText);
    }
    seen.insert(materialId);
    const Decimal quantity = AvMaterialIssueForm::number(JsonFields::member(row, "quantity"), true);
    if (quantity != lineQuantities.value(materialId)) {
        throw FormatError(changedPreviewText);
    }
    // Called for its check alone; the value is dropped here and the row is read again by
    // fromJson() at the end.
    AvMaterialIssueForm::number(JsonFields::member(row, "currentStock"));
    // afterStock may be negative when stock falls short: with 5 in stock and 8 requested, -3 is
    // acceptable together with stockEnough false, while -3 with stockEnough true is refused below.
    // A boolean is turned away before Decimal::fromJson() sees it and ends as an invalid number.
    const Json &afterValue = JsonFields::member(row, "afterStock");
    const std::optional<Decimal> after =
        afterValue.is_boolean() ? std::nullopt : Decimal::fromJson(afterValue);
    if (!after) {
        throw FormatError(QStringLiteral("库存预检数值无效"));
    }
    AvMaterialIssueForm::number(JsonFields::member(row, "safeStock"));
    if (JsonFields::member(row, "stockEnough").get<bool>() && after->isNegative()) {
        throw FormatError(QStringLiteral("库存预检状态异常"));
    }
    return MaterialStockPreviewItemVo::fromJson(row);
}

// Whether each line's material is among the options as listed now, at the line's price.
bool linesMatchMaterials(const MaterialIssueBo &bo, const QList<MaterialOptionVo> &materials)
{
    // Indexed by id so that each line needs one lookup; if an id were listed twice, the later
    // option would replace the earlier one.
    QHash<QString, MaterialOptionVo> byId;
    for (const MaterialOptionVo &material : materials) {
        byId.insert(material.materialId, material);
    }
    for (const MaterialIssueItemBo &line : bo.items) {
        const auto found = byId.constFind(line.materialId);
        // Name, unit and type count as well as the price, so a renamed material also fails the
        // match. A line without a material type equals an option whose type is empty.
        if (found == byId.constEnd() || found->standardPrice != line.unitPrice ||
            found->materialName != line.materialName || found->unitName != line.unitName ||
            found->materialType != line.materialType.value_or(QString())) {
            return false;
        }
    }
    return true;
}

} // namespace

// The base class gets empty operations, so its own API has nothing to send through; requests go
// through the form. The form is not owned here, hence the lock before each use.
AvMaterialIssueRepository::AvMaterialIssueRepository(std::weak_ptr<AvMaterialIssueForm> form)
    : MaterialIssueRepository(MaterialIssueApi(ApiOperations{}))
    , m_form(std::move(form))
{}

AvMaterialIssueRepository::~AvMaterialIssueRepository() = default;

std::shared_ptr<AvMaterialIssueForm> AvMaterialIssueRepository::form() const
{
    return m_form.lock();
}

std::optional<AvMaterialIssueRepository::PendingPreview> AvMaterialIssueRepository::takePending()
{
    // Moving from an optional leaves it engaged with a moved-from value, so the reset below is
    // what really empties m_pending.
    std::optional<PendingPreview> pending = std::move(m_pending);
    m_pending.reset();
    return pending;
}

QCoro::Task<MaterialIssueBo> AvMaterialIssueRepository::loadForEdit(QString issueId)
{
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask<MaterialIssueBo>(AvMaterialIssueForm::scopeChangedText);
    }
    // The coroutine holds shared pointers to this repository and to the form, so both outlive the
    // awaited read. shared_from_this() requires that the repository is already owned by a
    // shared_ptr.
    return readForEdit(shared_from_this(), owner, std::move(issueId));
}

QCoro::Task<MaterialIssueBo>
AvMaterialIssueRepository::readForEdit(std::shared_ptr<AvMaterialIssueRepository> self,
                                       std::shared_ptr<AvMaterialIssueForm> form, QString issueId)
{
    const Json detail = co_await form->loadEditable(std::move(issueId));
    // Assigned only after the read has succeeded: a failed load leaves the earlier stored
    // application in place.
    self->m_stored = JsonText::parse(detail.dump());
    co_return MaterialIssueBo::fromJson(detail);
}

QCoro::Task<QList<MaterialOptionVo>> AvMaterialIssueRepository::listMaterialOptions()
{
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask<QList<MaterialOptionVo>>(AvMaterialIssueForm::scopeChangedText);
    }
    return owner->materials();
}

QCoro::Task<QList<MaterialReturnableItemVo>> AvMaterialIssueRepository::listReturnableItems(QString projectId)
{
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask<QList<MaterialReturnableItemVo>>(AvMaterialIssueForm::scopeChangedText);
    }
    return owner->returnable(std::move(projectId));
}

QCoro::Task<StockPreviewResult> AvMaterialIssueRepository::previewStock(MaterialIssueBo bo)
{
    // Cleared before anything can fail, so a refused or abandoned preview leaves no older body
    // behind for a save to send.
    m_pending.reset();
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask<StockPreviewResult>(AvMaterialIssueForm::scopeChangedText);
    }
    return preview(shared_from_this(), owner, std::move(bo));
}

QCoro::Task<StockPreviewResult>
AvMaterialIssueRepository::preview(std::shared_ptr<AvMaterialIssueRepository> self,
                                   std::shared_ptr<AvMaterialIssueForm> form, MaterialIssueBo bo)
{
    const Json body = form->command(bo, self->m_stored);
    if (bo.operationType != QLatin1String("outbound")) {
        throw StateError(QStringLiteral("仅出库需要库存预检"));
    }
    // The text as it stood before the first await. The command is built again at the end and has
    // to give the same text.
    const QString kept = dumpText(body);
    const QList<MaterialOptionVo> materials = co_await form->materials();
    if (!linesMatchMaterials(bo, materials)) {
        throw StateError(QStringLiteral("物料资格或标准价已变化，请关闭表单后重新打开并选择物料"));
    }
    const Json data = co_await form->post(AvMaterialIssueForm::previewPath, body);
    const QList<Json> replyRows = AvMaterialIssueForm::rows(data);
    // The command refuses a material on two lines, so each line is one material.
    QHash<QString, Decimal> lineQuantities;
    for (const MaterialIssueItemBo &line : bo.items) {
        lineQuantities.insert(line.materialId, line.quantity);
    }
    // The row count closes the gap that the checks per row leave open: with three lines, two sound
    // rows would each pass. Equal counts, no repeated material and no foreign one together mean
    // that every line has exactly one answer.
    if (replyRows.size() != lineQuantities.size()) {
        throw FormatError(QStringLiteral("库存预检明细不完整，请重试"));
    }
    QSet<QString> seen;
    QList<MaterialStockPreviewItemVo> previewRows;
    for (const Json &row : replyRows) {
        previewRows.append(checkedPreviewRow(row, lineQuantities, seen));
    }
    StockPreviewResult result;
    QList<MaterialStockPreviewItemVo> belowSafety;
    // Sorting starts only after every row has passed its checks, so a malformed row late in the
    // reply is not hidden by a shortage in an earlier one.
    for (const MaterialStockPreviewItemVo &row : previewRows) {
        // Shortage goes before safety stock: a row with stockEnough false lands in failures alone,
        // even if belowSafeStock is true too.
        if (!row.stockEnough) {
            result.failures.append(row);
        } else if (row.belowSafeStock) {
            belowSafety.append(row);
        }
    }
    // Shortages are returned as a result, not thrown. No pending body is kept on this path, so an
    // outbound save still asks for a preview.
    if (!result.isAllOk()) {
        co_return result;
    }
    if (!belowSafety.isEmpty()) {
        // Stays false when the form has no confirmation callback, so rows below the safety stock
        // then stop the preview.
        bool confirmed = false;
        if (const AvSafetyStockConfirmation &confirm = form->safetyStockConfirmation()) {
            QCoro::Task<bool> asking = confirm(belowSafety);
            confirmed = co_await std::move(asking);
        }
        if (!confirmed) {
            throw StateError(QStringLiteral("已取消出库，请核对安全库存后再提交"));
        }
    }
    // Time may have passed while the question was open, so the right is checked and the body
    // rebuilt after the last await. No suspension lies between these checks and the storing of the
    // pending preview.
    form->authorize();
    if (dumpText(form->command(bo, self->m_stored)) != kept) {
        throw StateError(QStringLiteral("表单已变化，请重新预检"));
    }
    // The body is parsed back from the kept text, so the two members of the pending preview
    // describe the same content.
    self->m_pending = PendingPreview{kept, JsonText::parse(kept.toStdString())};
    co_return StockPreviewResult::allOk();
}

QCoro::Task<void> AvMaterialIssueRepository::submit(MaterialIssueBo bo)
{
    // Taken before the form is locked, so even a refused attempt uses up the preview, and an
    // outbound retry has to start with previewStock() again.
    std::optional<PendingPreview> pending = takePending();
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask(AvMaterialIssueForm::scopeChangedText);
    }
    return saveNew(owner, std::move(bo), std::move(pending));
}

QCoro::Task<void> AvMaterialIssueRepository::saveNew(std::shared_ptr<AvMaterialIssueForm> form,
                                                     MaterialIssueBo bo,
                                                     std::optional<PendingPreview> pending)
{
    // preview() builds its command with m_stored. For a new application nothing is stored, so both
    // calls start from the same input and their texts can match.
    const Json body = form->command(bo);
    if (bo.operationType == QLatin1String("inbound")) {
        co_await verifyInbound(form, bo, std::nullopt);
        // The check above suspended the coroutine while bo, held by value, stayed the same. A
        // different text now means that the form's own state has changed, and the body is not
        // sent.
        if (dumpText(form->command(bo)) != dumpText(body)) {
            throw StateError(QStringLiteral("表单已变化，请重新提交"));
        }
        co_await form->save(AvMaterialIssueForm::savePath, body);
        co_return;
    }
    // A quantity previewed as 5 and submitted as 6 gives two different texts, so the save is
    // refused until the new quantity has been previewed.
    if (!pending || pending->text != dumpText(body)) {
        throw StateError(previewAgainText);
    }
    co_await form->save(AvMaterialIssueForm::savePath, pending->body);
}

QCoro::Task<void> AvMaterialIssueRepository::update(MaterialIssueBo bo)
{
    std::optional<PendingPreview> pending = takePending();
    const std::shared_ptr<AvMaterialIssueForm> owner = form();
    if (!owner) {
        return refusedTask(AvMaterialIssueForm::scopeChangedText);
    }
    // m_stored is copied into the coroutine, so a later loadForEdit() does not shift the baseline
    // of a save already under way.
    return saveEdit(owner, std::move(bo), m_stored, std::move(pending));
}

QCoro::Task<void> AvMaterialIssueRepository::saveEdit(std::shared_ptr<AvMaterialIssueForm> form,
                                                      MaterialIssueBo bo, std::optional<Json> stored,
                                                      std::optional<PendingPreview> pending)
{
    // Has to come first, because the edit id is dereferenced right after it.
    if (!form->editId()) {
        throw StateError(QStringLiteral("当前不是编辑表单"));
    }
    const QString editId = *form->editId();
    const Json body = form->command(bo, stored);
    const QString text = dumpText(body);
    // A command in edit mode refuses a body without the stored application.
    const QString storedText = dumpText(stored.value_or(Json()));
    if (bo.operationType == QLatin1String("inbound")) {
        co_await verifyInbound(form, bo, stored);
        // Read after verifyInbound(), so this method makes no other request between comparing the
        // application and updating it.
        const Json fresh = co_await form->loadEditable(editId);
        if (dumpText(fresh) != storedText) {
            throw StateError(reopenText);
        }
        if (dumpText(form->command(bo, stored)) != text) {
            throw StateError(QStringLiteral("表单已变化，请重新提交"));
        }
        co_await form->update(AvMaterialIssueForm::savePath, body);
        co_return;
    }
    // Tested before the fresh read, so a missing or outdated preview costs no request.
    if (!pending || pending->text != text) {
        throw StateError(previewAgainText);
    }
    const Json fresh = co_await form->loadEditable(editId);
    // The full dumped text is compared, so a difference in any field of the application refuses
    // the edit.
    if (dumpText(fresh) != storedText) {
        throw StateError(reopenText);
    }
    if (dumpText(form->command(bo, stored)) != pending->text) {
        throw StateError(QStringLiteral("表单已变化，请重新进行出库库存预检"));
    }
    co_await form->update(AvMaterialIssueForm::savePath, pending->body);
}

// Builds a table of what may be returned, keyed by material, then holds each line of bo against it
// and throws at the first that does not fit. It changes nothing itself; callers await it before
// they save.
QCoro::Task<void> AvMaterialIssueRepository::verifyInbound(std::shared_ptr<AvMaterialIssueForm> form,
                                                           MaterialIssueBo bo, std::optional<Json> original)
{
    QHash<QString, MaterialReturnableItemVo> allowed;
    const QList<MaterialReturnableItemVo> returnable = co_await form->returnable(bo.projectId);
    for (const MaterialReturnableItemVo &item : returnable) {
        allowed.insert(item.materialId, item);
    }
    // What the stored application returns already stays returnable, up to its stored quantity at its
    // stored price.
    if (original && JsonFields(*original).text("projectId") == bo.projectId) {
        // Reached only while bo still names the stored project. After a switch to another project
        // the current returnable list alone decides.
        for (const Json &line : AvMaterialIssueForm::rows(JsonFields::member(*original, "items"))) {
            const QString materialId = AvMaterialIssueForm::id(JsonFields::member(line, "materialId"));
            // The current entry wins over the stored line and the two are not added up: a current
            // balance of 4 stays 4 even if the stored line holds 6.
            if (allowed.contains(materialId)) {
                continue;
            }
            MaterialReturnableItemVo item = MaterialReturnableItemVo::fromJson(line);
            const Json &available = JsonFields::member(line, "availableReturnQuantity");
            // A null availableReturnQuantity falls back to the stored quantity: a stored line of 6
            // with null there allows up to 6.
            item.availableReturnQuantity = AvMaterialIssueForm::number(
                available.is_null() ? JsonFields::member(line, "quantity") : available);
            allowed.insert(materialId, item);
        }
    }
    for (const MaterialIssueItemBo &line : bo.items) {
        const auto found = allowed.constFind(line.materialId);
        // With 10 returnable at a price of 3, a line of 10 at 3 passes, while 11 at 3 or 10 at 4
        // is refused. Lines are compared singly, not summed, which relies on the command refusing
        // one material on two lines.
        if (found == allowed.constEnd() || line.quantity > found->availableReturnQuantity ||
            line.unitPrice != found->unitPrice) {
            throw StateError(QStringLiteral("可退余额或单价已变化，请重新选择项目及物料"));
        }
    }
}
