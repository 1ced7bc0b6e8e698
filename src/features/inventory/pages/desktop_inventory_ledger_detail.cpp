/*
 * Builds the read-only detail of one stock ledger row and ties it to the row's approval. The
 * definition at the end supplies the list page's callbacks: content builds the widgets from the
 * row the list controller holds, loaded starts the approval read, and closed clears the row. One
 * test, a non-blank workflow instance id, decides both whether the approval section is built and
 * whether its data is read. The callbacks hold QPointers and check them when called, because a
 * controller may be gone by then.
 */
#include "features/inventory/pages/desktop_inventory_ledger_detail.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/inventory/desktop_inventory_ledger_list_controller.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString ledgerBusinessType = QStringLiteral("inventoryLedger");

struct LedgerDetailField
{
    QString key;
    QString label;
    QString value;
};

DesktopFormSection *ledgerDetailSection(const QString &title, const QList<LedgerDetailField> &fields)
{
    DesktopFormSection::Options options;
    options.bordered = true;
    auto *block = new DesktopFormSection(title, options);
    for (const LedgerDetailField &field : fields) {
        // Only the test is trimmed: a value of two spaces shows "-", while " kg " is shown with
        // its spaces.
        const QString shown = field.value.trimmed().isEmpty() ? QStringLiteral("-") : field.value;
        auto *value = new DesktopReadonlyInput(shown, QStringLiteral("-"));
        value->setObjectName(QStringLiteral("inventory-ledger-detail-") + field.key);
        DesktopFormField::Options fieldOptions;
        fieldOptions.labelWidth = 96;
        fieldOptions.labelAlign = Qt::AlignRight;
        fieldOptions.labelPosition = DesktopFormLabelPosition::Side;
        block->addChild(new DesktopFormField(field.label, value, fieldOptions));
    }
    return block;
}

// A missing id, an empty one and one of spaces all count as no workflow.
bool hasWorkflow(const InventoryLedgerVo &row)
{
    return !row.flowInstanceId.value_or(QString()).trimmed().isEmpty();
}

} // namespace

QWidget *buildDesktopInventoryLedgerDetailContent(const DesktopInventoryLedger &ledger, QWidget *approvalPart)
{
    // Any code other than "inbound" gets the consumption titles.
    const bool entry = ledger.operationCode == QLatin1String("inbound");
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inventory-ledger-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(ledgerDetailSection(
        QStringLiteral("物料快照"),
        {{QStringLiteral("materialName"), QStringLiteral("物料名称"), ledger.materialName},
         {QStringLiteral("unitName"), QStringLiteral("单位"), ledger.unitName}}));
    layout->addWidget(ledgerDetailSection(
        entry ? QStringLiteral("录入信息") : QStringLiteral("消耗信息"),
        {{QStringLiteral("operation"), QStringLiteral("操作类型"), ledger.operationLabel},
         {QStringLiteral("quantity"), QStringLiteral("数量"), ledger.quantity.toFixed2()},
         {QStringLiteral("unitPrice"), QStringLiteral("流水单价"), ledger.unitPrice.toFixed2()},
         {QStringLiteral("totalAmount"), entry ? QStringLiteral("录入总价") : QStringLiteral("消耗总价"),
          ledger.totalAmount.toFixed2()}}));
    // Adding the part to the layout makes content its parent, so it is deleted together with the
    // dialog body.
    if (approvalPart) {
        layout->addWidget(approvalPart);
    }
    // Takes the spare height, so the sections stay together at the top.
    layout->addStretch(1);
    return content;
}

void loadDesktopInventoryLedgerApproval(QPointer<DesktopApprovalDetailController> approval,
                                        const InventoryLedgerVo &row, bool allowsComments)
{
    if (!approval || !hasWorkflow(row)) {
        return;
    }
    ApprovalDetailEntryValues values;
    values.businessId = row.ledgerId;
    values.businessTypeKey = ledgerBusinessType;
    values.instanceId = row.flowInstanceId;
    values.allowsComments = allowsComments;
    // The try covers building the entry and making the call; the task is handed to ignoringFailure
    // and not awaited, so the caller goes on at once.
    try {
        ignoringFailure(approval->loadBusinessEntry(ApprovalDetailEntry::business(values)));
    } catch (const ArgumentError &) {
        // A row without an id has no approval to show.
    }
}

DesktopListPageDefinition::Detail
desktopInventoryLedgerDetailDefinition(QPointer<DesktopInventoryLedgerListController> controller,
                                       QPointer<DesktopApprovalDetailController> approval,
                                       bool allowsComments)
{
    DesktopListPageDefinition::Detail detail;
    detail.title = QStringLiteral("库存流水详情");
    detail.objectName = QStringLiteral("inventory-ledger-detail-dialog");
    detail.width = 720;
    detail.height = 692;
    detail.content = [controller, approval, allowsComments](DesktopListPage &) -> QWidget * {
        if (!controller || !controller->detail()) {
            return buildDesktopInventoryLedgerDetailContent({}, nullptr);
        }
        // Only a reference to the controller's row, good for building the widgets now; callbacks
        // that run later must ask the controller again.
        const InventoryLedgerVo &row = *controller->detail();
        DesktopApprovalSection *section = nullptr;
        if (approval && hasWorkflow(row)) {
            // Reads the row when the retry is pressed, as the detail may have been cleared or
            // replaced since the section was built.
            const auto reload = [controller, approval, allowsComments] {
                if (controller && controller->detail()) {
                    loadDesktopInventoryLedgerApproval(approval, *controller->detail(), allowsComments);
                }
            };
            section = new DesktopApprovalSection(approval, reload, QString());
            section->setHistoryRetryLabel(QStringLiteral("重试流程"));
        }
        // Without a workflow section is still null here, and the body has no approval part.
        return buildDesktopInventoryLedgerDetailContent(DesktopInventoryLedger::fromRoot(row), section);
    };
    detail.shownName = [controller] {
        return controller && controller->detail() ? controller->detail()->materialName : QString();
    };
    // The id passed in is not needed, since the controller already holds the row that was read.
    detail.loaded = [controller, approval, allowsComments](const QString &) {
        if (controller && controller->detail()) {
            loadDesktopInventoryLedgerApproval(approval, *controller->detail(), allowsComments);
        }
    };
    detail.closed = [controller] {
        if (controller) {
            controller->clearDetail();
        }
    };
    // No row can be changed from this dialog, whatever its id.
    detail.changeable = [](const QString &) { return false; };
    return detail;
}
