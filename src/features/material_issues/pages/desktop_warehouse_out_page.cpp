/*
 * Fills the shared application form with the outbound direction's wording, rows and draft. Stored
 * items and picked materials both become form rows, the first through lineOf, the second through
 * runPicker and applyPicks. draft turns the rows back into materials with materialOf and hands
 * them to the controller's buildDraft. The material options of m_direction are the common source,
 * matched by materialId, and the methods that read them cope with a null controller.
 */
#include "features/material_issues/pages/desktop_warehouse_pages.h"

#include "core/errors.h"
#include "features/material_issues/pages/desktop_outbound_material_picker.h"

#include <QtCore/QHash>

namespace {

DesktopWarehouseFormSpec warehouseOutboundSpec()
{
    DesktopWarehouseFormSpec spec;
    spec.stem = QStringLiteral("warehouse-out");
    spec.subject = QStringLiteral("出库申请");
    spec.dialogCreateTitle = QStringLiteral("新增出库");
    spec.dialogEditTitle = QStringLiteral("修改出库申请");
    spec.createTitle = QStringLiteral("新增出库");
    spec.createSubtitle = QStringLiteral("选择项目和物料，提交前自动执行库存预检。");
    spec.editSubtitle = QStringLiteral("修改出库申请信息并保存。");
    spec.resubmitSubtitle = QStringLiteral("修改原出库申请后重新提交审批。");
    spec.closeTooltip = QStringLiteral("关闭出库申请");
    spec.loadingText = QStringLiteral("加载出库基础数据");
    spec.operationLabel = QStringLiteral("出库");
    spec.addLabel = QStringLiteral("新增明细");
    spec.noEditRight = QStringLiteral("当前无编辑权限");
    return spec;
}

// Quantity and remark stay at their defaults and the price is the standard one, so a caller that
// must keep another price overwrites it afterwards, as lineOf does.
DesktopWarehouseFormRow warehouseOutboundRowOf(const DesktopOutboundMaterial &material)
{
    DesktopWarehouseFormRow row;
    row.materialId = material.materialId;
    row.materialName = material.materialName;
    row.materialTypeLabel = material.materialTypeLabel;
    row.unitName = material.unitName;
    row.unitPrice = material.standardPrice;
    return row;
}

} // namespace

DesktopWarehouseOutPage::DesktopWarehouseOutPage(DesktopWarehouseOutPageOptions options, QWidget *parent)
    : DesktopWarehouseDirectionPage(warehouseOutboundSpec(), options, parent)
{
    // Called here and not in a base constructor, where virtual calls would not yet reach this
    // class's overrides.
    start();
}

DesktopWarehouseOutPage::~DesktopWarehouseOutPage() = default;

bool DesktopWarehouseOutPage::isLoadingLines() const
{
    return m_direction && m_direction->isLoadingMaterials();
}

std::optional<QString> DesktopWarehouseOutPage::linesError() const
{
    return m_direction ? m_direction->materialError() : std::nullopt;
}

QString DesktopWarehouseOutPage::loadFailureText(std::exception_ptr) const
{
    // One text whatever the cause, an application of the other direction too.
    return QStringLiteral("加载出库申请失败，请重试");
}

DesktopWarehouseFormRow DesktopWarehouseOutPage::lineOf(const MaterialIssueItemBo &item) const
{
    // A stored line keeps the price it was applied with: today's standard price would change the
    // application's amount behind the user's back.
    if (m_direction) {
        for (const DesktopOutboundMaterial &material : m_direction->materials()) {
            if (material.materialId == item.materialId) {
                // Name, type label and unit follow the current option, the price alone comes from
                // the item: stored at 12.50 with a standard price of 13.00 now, the row shows
                // 12.50.
                DesktopWarehouseFormRow row = warehouseOutboundRowOf(material);
                row.unitPrice = item.unitPrice;
                return row;
            }
        }
    }
    // A material no longer offered shows its stored type code.
    DesktopOutboundMaterial material;
    material.materialId = item.materialId;
    material.materialName = item.materialName;
    material.unitName = item.unitName;
    material.materialType = item.materialType.value_or(QString());
    material.materialTypeLabel = material.materialType;
    material.standardPrice = item.unitPrice;
    return warehouseOutboundRowOf(material);
}

// The way back from a row to a material. The row's price goes onto a copy, so the controller's
// option keeps its standard price.
DesktopOutboundMaterial DesktopWarehouseOutPage::materialOf(const DesktopWarehouseFormRow &row) const
{
    if (m_direction) {
        for (const DesktopOutboundMaterial &material : m_direction->materials()) {
            if (material.materialId == row.materialId) {
                DesktopOutboundMaterial priced = material;
                priced.standardPrice = row.unitPrice;
                return priced;
            }
        }
    }
    DesktopOutboundMaterial material;
    material.materialId = row.materialId;
    material.materialName = row.materialName;
    material.unitName = row.unitName;
    // warehouseOutboundRowOf passes on the label but no type code, so the label fills both fields.
    // For a row that lineOf built without a matching option the label is the stored code, which
    // comes back unchanged.
    material.materialType = row.materialTypeLabel;
    material.materialTypeLabel = row.materialTypeLabel;
    material.standardPrice = row.unitPrice;
    return material;
}

QCoro::Task<void> DesktopWarehouseOutPage::pickMaterials()
{
    return runPicker(this);
}

// Static with a QPointer, since the page may be destroyed while the picker is open and a member
// coroutine would then resume on a dangling this.
QCoro::Task<void> DesktopWarehouseOutPage::runPicker(QPointer<DesktopWarehouseOutPage> self)
{
    if (!self || !self->m_direction) {
        co_return;
    }
    QHash<QString, QString> quantities;
    for (const DesktopWarehouseFormRow &row : self->rows()) {
        // The first row of a material wins: rows with 3 and then 5 of the same material hand the
        // picker 3.
        if (!quantities.contains(row.materialId)) {
            quantities.insert(row.materialId, row.quantity);
        }
    }
    QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>> picking =
        showDesktopOutboundMaterialPicker(self, self->m_direction->materials(), quantities);
    const std::optional<QList<DesktopOutboundMaterialPick>> picked = co_await std::move(picking);
    // The page may have gone during the wait, and an empty result leaves the rows as they are.
    if (!self || !picked) {
        co_return;
    }
    QList<DesktopWarehouseFormPick> picks;
    for (const DesktopOutboundMaterialPick &pick : *picked) {
        picks.append({warehouseOutboundRowOf(pick.material), pick.quantity});
    }
    self->applyPicks(picks);
}

DesktopWarehouseFormChecks DesktopWarehouseOutPage::checks() const
{
    return DesktopWarehouseFormRules::outboundChecks(project().has_value(), rows());
}

DesktopWarehouseDraft DesktopWarehouseOutPage::draft() const
{
    QList<DesktopOutboundLine> lines;
    for (const DesktopWarehouseFormRow &row : rows()) {
        // Text that quantityOf cannot read becomes a default Decimal; draft itself reports no bad
        // input.
        lines.append({materialOf(row),
                      DesktopWarehouseFormRules::quantityOf(row.quantity).value_or(Decimal()), row.remark});
    }
    return m_direction ? m_direction->buildDraft(lines, storedRecord(),
                                                 project().value_or(DesktopWarehouseProject()), remark())
                       : DesktopWarehouseDraft();
}
