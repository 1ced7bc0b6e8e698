/*
 * Supplies the inbound side of the warehouse form: its texts and switches, and a line source made
 * of the materials a project may still return. The controller holds that list. Opening a stored
 * application or choosing a project makes it load, and the picker, the rows and the draft then
 * read it back. Saving looks up each row's material in the list by id and falls back on the row's
 * own values when it is not there. The coroutines are static and take guarded pointers, because
 * the page or its controller may be destroyed while they wait.
 */
#include "features/material_issues/pages/desktop_warehouse_pages.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/feedback/desktop_toast.h"

namespace {

DesktopWarehouseFormSpec warehouseInboundSpec()
{
    DesktopWarehouseFormSpec spec;
    spec.stem = QStringLiteral("warehouse-in");
    spec.subject = QStringLiteral("入库申请");
    spec.dialogCreateTitle = QStringLiteral("新增入库");
    spec.dialogEditTitle = QStringLiteral("编辑入库申请");
    spec.createTitle = QStringLiteral("新增入库");
    spec.createSubtitle = QStringLiteral("选择项目后，从该项目可回库物料中填写退回数量。");
    spec.editSubtitle = QStringLiteral("修改入库申请信息并保存。");
    spec.resubmitSubtitle = QStringLiteral("修改原入库申请后重新提交审批。");
    spec.closeTooltip = QStringLiteral("关闭入库申请");
    spec.loadingText = QStringLiteral("加载入库基础数据");
    spec.operationLabel = QStringLiteral("入库");
    spec.hint = QStringLiteral(
        "入库只允许归还当前项目历史已出库且尚未回库的物料，物料名称不可编辑，可删除不需要回库的"
        "明细，数量不能超过可回库数量。");
    spec.addLabel = QStringLiteral("选择回库物料");
    spec.noEditRight = QStringLiteral("当前无修改权限");
    spec.returnableColumn = true;
    spec.loadsFromStart = true;
    spec.primaryAsksSubmitCheck = true;
    spec.sameProjectKeepsRows = true;
    return spec;
}

// Quantity and remark stay unset, as lineOf() has to return them.
DesktopWarehouseFormRow warehouseInboundRowOf(const DesktopReturnableMaterial &material)
{
    DesktopWarehouseFormRow row;
    row.materialId = material.materialId;
    row.materialName = material.materialName;
    row.materialTypeLabel = material.materialTypeLabel;
    row.unitName = material.unitName;
    row.unitPrice = material.unitPrice;
    row.availableReturnQuantity = material.availableReturnQuantity;
    return row;
}

} // namespace

DesktopWarehouseInPage::DesktopWarehouseInPage(DesktopWarehouseInPageOptions options, QWidget *parent)
    : DesktopWarehouseDirectionPage(warehouseInboundSpec(), options, parent)
{
    // Called from this constructor's body because virtual calls made while a base class is still
    // under construction would not reach the overrides below.
    start();
}

DesktopWarehouseInPage::~DesktopWarehouseInPage() = default;

bool DesktopWarehouseInPage::isLoadingLines() const
{
    return m_direction && m_direction->isLoadingReturnableItems();
}

std::optional<QString> DesktopWarehouseInPage::linesError() const
{
    return m_direction ? m_direction->returnableError() : std::nullopt;
}

QString DesktopWarehouseInPage::loadFailureText(std::exception_ptr failure) const
{
    return AppError::messageOf(failure);
}

QCoro::Task<std::optional<QString>> DesktopWarehouseInPage::beforeFill(MaterialIssueBo stored)
{
    // The guard and the project id are copied into the coroutine's frame, so neither `this` nor
    // `stored` has to outlive the first suspension.
    return loadStoredLines(this, stored.projectId);
}

QCoro::Task<std::optional<QString>>
DesktopWarehouseInPage::loadStoredLines(QPointer<DesktopWarehouseInPage> self, QString projectId)
{
    if (!self || !self->m_direction) {
        co_return std::nullopt;
    }
    // Guarded separately from the page: after the wait only the controller is read, so the result
    // does not depend on the page still being there.
    QPointer<DesktopWarehouseInController> controller = self->m_direction;
    // Must finish before the form is filled, since lineOf() searches the list this loads.
    co_await controller->loadReturnableItems(projectId);
    if (!controller) {
        co_return std::nullopt;
    }
    co_return controller->returnableError();
}

QCoro::Task<void> DesktopWarehouseInPage::projectChosen(DesktopWarehouseProject project)
{
    return loadProjectLines(this, std::move(project));
}

QCoro::Task<void> DesktopWarehouseInPage::loadProjectLines(QPointer<DesktopWarehouseInPage> self,
                                                           DesktopWarehouseProject project)
{
    if (!self || !self->m_direction) {
        co_return;
    }
    QPointer<DesktopWarehouseInController> controller = self->m_direction;
    co_await controller->selectProject(project);
    // Either object may be gone after the wait. The form is already open here, so a failure
    // becomes a notice instead of a returned text.
    if (self && controller && controller->returnableError()) {
        self->setErrorNotice(controller->returnableError());
    }
}

DesktopWarehouseFormRow DesktopWarehouseInPage::lineOf(const MaterialIssueItemBo &item) const
{
    // The loaded list wins over the stored line, so the row shows what can be returned now and not
    // the figure kept with the application.
    if (m_direction) {
        for (const DesktopReturnableMaterial &material : m_direction->returnableItems()) {
            if (material.materialId == item.materialId) {
                return warehouseInboundRowOf(material);
            }
        }
    }
    MaterialReturnableItemVo returnable;
    returnable.materialId = item.materialId;
    returnable.materialName = item.materialName;
    returnable.unitName = item.unitName;
    returnable.materialType = item.materialType.value_or(QString());
    // With no stored available amount the line's own quantity serves as the limit: a line of 5
    // without one gets 5, a line of 5 stored with 8 gets 8.
    returnable.availableReturnQuantity = item.availableReturnQuantity.value_or(item.quantity);
    returnable.unitPrice = item.unitPrice;
    return warehouseInboundRowOf(DesktopReturnableMaterial::fromRoot(returnable));
}

DesktopReturnableMaterial DesktopWarehouseInPage::materialOf(const DesktopWarehouseFormRow &row) const
{
    if (m_direction) {
        for (const DesktopReturnableMaterial &material : m_direction->returnableItems()) {
            if (material.materialId == row.materialId) {
                return material;
            }
        }
    }
    // A row whose material is not in the list still yields a material, so draft() drops no line.
    DesktopReturnableMaterial material;
    material.materialId = row.materialId;
    material.materialName = row.materialName;
    material.unitName = row.unitName;
    material.materialTypeLabel = row.materialTypeLabel;
    material.materialType = row.materialTypeLabel;
    material.availableReturnQuantity = row.availableReturnQuantity.value_or(Decimal());
    material.unitPrice = row.unitPrice;
    return material;
}

QCoro::Task<void> DesktopWarehouseInPage::pickMaterials()
{
    return runPicker(this);
}

QCoro::Task<void> DesktopWarehouseInPage::runPicker(QPointer<DesktopWarehouseInPage> self)
{
    if (!self || !self->m_direction) {
        co_return;
    }
    // A copy, so the chosen keys are resolved against the same entries the dialog showed, even if
    // the controller reloads meanwhile.
    const QList<DesktopReturnableMaterial> returnable = self->m_direction->returnableItems();
    // After a failed load an empty list does not prove that the project has nothing to return, so
    // the message is held back.
    if (returnable.isEmpty() && !self->m_direction->returnableError()) {
        DesktopToast::showInfo(self, QStringLiteral("当前项目暂无可回库的出库物料记录。"));
        co_return;
    }
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("warehouse-in-material-picker");
    spec.title = QStringLiteral("选择回库物料");
    spec.multiple = true;
    spec.emptyText = QStringLiteral("暂无可回库物料");
    for (const DesktopReturnableMaterial &material : returnable) {
        spec.entries.append({material.materialId, material.materialName,
                             material.materialTypeLabel + QStringLiteral(" · 可回库 ") +
                                 defaultNumberText(material.availableReturnQuantity) + QLatin1Char(' ') +
                                 material.unitName});
    }
    // The picks become the rows, so materials already on the form start selected; otherwise
    // confirming would leave them out.
    for (const DesktopWarehouseFormRow &row : self->rows()) {
        spec.selected.insert(row.materialId);
    }
    QCoro::Task<std::optional<DesktopPickerChoice>> picking = showDesktopPickerDialog(self, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    // No choice leaves the rows untouched, whereas a choice without keys goes on and applies an
    // empty list.
    if (!self || !chosen) {
        co_return;
    }
    QList<DesktopWarehouseFormPick> picks;
    // Picks follow the order of the chosen keys, and a key without a material in the copied list
    // is skipped.
    for (const QString &id : chosen->keys) {
        for (const DesktopReturnableMaterial &material : returnable) {
            if (material.materialId == id) {
                picks.append({warehouseInboundRowOf(material), std::nullopt});
                break;
            }
        }
    }
    self->applyPicks(picks);
}

DesktopWarehouseFormChecks DesktopWarehouseInPage::checks() const
{
    // Every mode but create passes true first, so a resubmission is checked like an edit.
    return DesktopWarehouseFormRules::inboundChecks(
        mode() != DesktopFormMode::create, storedRecord().has_value(), project().has_value(), rows());
}

DesktopWarehouseDraft DesktopWarehouseInPage::draft() const
{
    QList<DesktopInboundLine> lines;
    for (const DesktopWarehouseFormRow &row : rows()) {
        // A quantity text that gives no number enters the draft as a default Decimal; nothing here
        // refuses the line.
        lines.append({materialOf(row),
                      DesktopWarehouseFormRules::quantityOf(row.quantity).value_or(Decimal()), row.remark});
    }
    return m_direction ? m_direction->buildDraft(lines, storedRecord(),
                                                 project().value_or(DesktopWarehouseProject()), remark())
                       : DesktopWarehouseDraft();
}
