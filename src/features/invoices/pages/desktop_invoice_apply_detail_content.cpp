/*
 * Turns a list row and its loaded detail into display texts, then builds the body of the detail
 * dialog from them. desktopInvoiceApplyDetailView picks between detail and row values and decides
 * whether the project table and the receivable total appear; buildDesktopInvoiceApplyDetailContent
 * lays the result out as sections from top to bottom. desktopInvoiceApplyDetailDefinition joins
 * the two in a content callback that reads the controller each time it runs, so the texts follow
 * whatever detail is loaded then.
 */
#include "features/invoices/pages/desktop_invoice_apply_detail_content.h"

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "core/json.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/table/desktop_table_empty_state.h"

#include <QtWidgets/QVBoxLayout>

namespace {

const QString businessKey = QStringLiteral("invoice_apply");
const QString dash = QStringLiteral("-");

QString orDash(const QString &value)
{
    // Trimming serves the blank test alone: "  " becomes "-", but " A " is returned with its
    // spaces.
    return value.trimmed().isEmpty() ? dash : value;
}

bool isProjectApplication(const QString &applyType)
{
    // Matches the dictionary code as well as the Chinese wording, since the type may arrive as
    // either text. The comparison is exact, so other spellings count as not a project application.
    return applyType == QLatin1String("project") || applyType == QStringLiteral("项目开票");
}

QWidget *fieldGrid(const QList<QPair<QString, QString>> &values, const QStringList &fullWidth = {})
{
    QList<DesktopDetailField *> fields;
    for (const auto &[label, value] : values) {
        // A field spans the full width when its label is in the list, so callers must pass the
        // very same label text in both arguments.
        fields.append(new DesktopDetailField(label, value, fullWidth.contains(label)));
    }
    return new DesktopDetailFields(fields);
}

QWidget *itemsTable(const QStringList &columns, const QList<qreal> &widths, const QList<QStringList> &rows)
{
    DesktopDetailItemsTableOptions options;
    options.columnWidths = widths;
    return new DesktopDetailItemsTable(columns, rows, options);
}

QWidget *section(const QString &title, const QString &name, QWidget *child)
{
    auto *titled = new DesktopDetailSection(title, child);
    titled->setObjectName(name);
    return titled;
}

QWidget *stack(const QList<QWidget *> &children)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesktopDetailFields::lineGap);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    return box;
}

// The row of the shown detail; an empty one without it.
DesktopInvoiceApplyListRow shownRow(const QPointer<DesktopInvoiceApplyListController> &controller)
{
    // Covers two cases with one result: the controller has been destroyed, which makes the
    // QPointer null, or it has no shown row.
    return (controller ? controller->shownRow() : std::nullopt).value_or(DesktopInvoiceApplyListRow());
}

} // namespace

// The order here is a contract with two other places: the cells appended to view.lines and the six
// column widths in buildDesktopInvoiceApplyDetailContent. A new or moved column has to change in
// all three; the project columns below are bound to view.projects in the same way.
QStringList desktopInvoiceApplyDetailLineColumns()
{
    return {QStringLiteral("开票项目"), QStringLiteral("开票金额"), QStringLiteral("开票类别"),
            QStringLiteral("开票阶段"), QStringLiteral("税点"),     QStringLiteral("备注")};
}

QStringList desktopInvoiceApplyDetailProjectColumns()
{
    return {QStringLiteral("项目名称"),   QStringLiteral("客户名称"), QStringLiteral("客户负责人"),
            QStringLiteral("项目负责人"), QStringLiteral("发票类别"), QStringLiteral("项目应收金额")};
}

QString desktopInvoiceApplyReceivableTotal(const QList<DesktopInvoiceApplyDetailProject> &projects)
{
    if (projects.isEmpty()) {
        return {};
    }
    Decimal sum;
    for (const DesktopInvoiceApplyDetailProject &project : projects) {
        const std::optional<Decimal> amount = Decimal::parse(project.finalReceivableAmount.trimmed());
        // One unreadable amount discards the whole sum, because a total of the remaining projects
        // would look complete while being too low. With "100.00" and "abc" the result is empty,
        // not 100.
        if (!amount) {
            return {};
        }
        sum += *amount;
    }
    return sum.stripTrailingZeros().toString();
}

DesktopInvoiceApplyDetailView
desktopInvoiceApplyDetailView(const DesktopInvoiceApplyListRow &row, const Json &detail,
                              const QList<DesktopInvoiceApplyDetailItem> &items,
                              const QList<DesktopInvoiceApplyDetailProject> &projects)
{
    // Captures the detail by reference, so this helper must not outlive the call. The row's text
    // passed as fallback is used when the detail has no value for the key.
    const auto value = [&detail](const char *key, const QString &fallback) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    DesktopInvoiceApplyDetailView view;
    const QString applyType = value("applyType", row.applyType);
    view.baseFields = {
        {QStringLiteral("类型"), desktopInvoiceApplyTypeLabel(applyType)},
        {QStringLiteral("开票抬头"), orDash(value("invoiceTitle", row.invoiceTitle))},
        {QStringLiteral("开票主体"), orDash(value("invoiceIssuerName", row.invoiceIssuerName))},
        {QStringLiteral("税号"), orDash(value("taxNo", row.taxNo))},
        {QStringLiteral("开户行"), orDash(value("bankName", {}))},
        {QStringLiteral("银行账号"), orDash(value("bankAccount", {}))},
    };

    // The choice is made for the whole list: a single detail line is enough to ignore the row's
    // summaries, so the two sources never mix in one table.
    if (!items.isEmpty()) {
        for (const DesktopInvoiceApplyDetailItem &item : items) {
            view.lines.append({orDash(item.invoiceItem), orDash(item.invoiceAmount),
                               desktopInvoiceTypeLabel(item.invoiceType),
                               desktopInvoiceStageLabel(item.invoiceStage), desktopTaxRateLabel(item.taxRate),
                               orDash(item.remark)});
        }
    } else {
        for (const DesktopInvoiceApplySummaryItem &item : row.summaryItems()) {
            view.lines.append({orDash(item.invoiceItem), orDash(item.invoiceAmount),
                               desktopInvoiceTypeLabel(item.invoiceType),
                               desktopInvoiceStageLabel(item.invoiceStage), desktopTaxRateLabel(item.taxRate),
                               dash});
        }
    }

    const QString projectNames = value("projectNames", row.projectNames);
    // Loaded projects make this a project application whatever its type says. Project names alone
    // do not: with type "no_project", no projects and names "A", the project section is shown but
    // receivableTotal stays unset.
    const bool projectApplication = isProjectApplication(applyType) || !projects.isEmpty();
    view.showsProjects = projectApplication || !projectNames.isEmpty();
    for (const DesktopInvoiceApplyDetailProject &project : projects) {
        view.projects.append(
            {orDash(project.projectNameSnapshot), orDash(project.clientNameSnapshot),
             orDash(project.clientPrincipalSnapshot), orDash(project.projectManagerNameSnapshot),
             desktopInvoiceStageLabel(project.invoiceStatus), orDash(project.finalReceivableAmount)});
    }
    view.projectNames = projectNames;
    view.invoiceAmount = orDash(value("invoiceAmount", row.invoiceAmount));
    if (projectApplication) {
        // From here on the optional holds a value, even if that value is an empty text. The
        // builder relies on the difference: unset leaves the field out, empty shows it as "-".
        view.receivableTotal = desktopInvoiceApplyReceivableTotal(projects);
    }
    view.remark = orDash(value("remark", {}));
    return view;
}

QWidget *buildDesktopInvoiceApplyDetailContent(const DesktopInvoiceApplyDetailView &view,
                                               QWidget *approvalSection)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("invoice-apply-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    layout->addWidget(section(QStringLiteral("批次基础信息"), QStringLiteral("invoice-apply-detail-base"),
                              fieldGrid(view.baseFields)));

    QWidget *lines =
        itemsTable(desktopInvoiceApplyDetailLineColumns(), {180, 180, 120, 120, 120, 160}, view.lines);
    lines->setObjectName(QStringLiteral("invoice-apply-detail-lines"));
    layout->addWidget(
        section(QStringLiteral("开票类目"), QStringLiteral("invoice-apply-detail-lines-section"), lines));

    if (view.showsProjects) {
        // The table is created even without rows, so its column titles remain visible above the
        // names or the empty-state notice added below it.
        QWidget *projects = itemsTable(desktopInvoiceApplyDetailProjectColumns(),
                                       {180, 160, 130, 130, 150, 130}, view.projects);
        projects->setObjectName(QStringLiteral("invoice-apply-detail-projects"));
        QList<QWidget *> parts{projects};
        if (view.projects.isEmpty()) {
            if (!view.projectNames.isEmpty()) {
                QWidget *names = fieldGrid({{QStringLiteral("项目名称"), view.projectNames}},
                                           {QStringLiteral("项目名称")});
                names->setObjectName(QStringLiteral("invoice-apply-detail-project-names"));
                parts.append(names);
            } else {
                auto *empty = new DesktopTableEmptyState(QStringLiteral("暂无数据"));
                empty->setObjectName(QStringLiteral("invoice-apply-detail-projects-empty"));
                parts.append(empty);
            }
        }
        layout->addWidget(section(QStringLiteral("关联项目"),
                                  QStringLiteral("invoice-apply-detail-projects-section"), stack(parts)));
    }

    QList<QPair<QString, QString>> totals{{QStringLiteral("开票金额"), view.invoiceAmount}};
    // Tests whether the optional is set, not whether its text is empty, so a total that could not
    // be computed still gets its field.
    if (view.receivableTotal) {
        totals.append({QStringLiteral("项目应收总金额"), orDash(*view.receivableTotal)});
    }
    // Appended last so that the remark follows the total when there is one; its label must equal
    // the one in the full-width list below.
    totals.append({QStringLiteral("备注"), view.remark});
    layout->addWidget(section(QStringLiteral("汇总与备注"), QStringLiteral("invoice-apply-detail-totals"),
                              fieldGrid(totals, {QStringLiteral("备注")})));

    if (approvalSection) {
        // The section draws its own line above its heading.
        layout->addWidget(approvalSection);
    }
    // Takes up spare height at the bottom, keeping the sections together at the top when the
    // dialog is taller than its content.
    layout->addStretch(1);
    return content;
}

DesktopListPageDefinition::Detail
desktopInvoiceApplyDetailDefinition(QPointer<DesktopInvoiceApplyListController> controller,
                                    QPointer<DesktopApprovalDetailController> approval)
{
    DesktopListPageDefinition::Detail detail;
    detail.title = QStringLiteral("发票申请详情");
    detail.objectName = QStringLiteral("invoice-apply-detail-dialog");
    detail.width = 1240;
    detail.height = 720;
    const DesktopListApproval listApproval{approval, businessKey, QStringLiteral("审批流程")};
    // The callback holds QPointer copies and may run after the controller is gone, hence the check
    // on every run instead of once when the definition is made.
    detail.content = [controller, listApproval](DesktopListPage &page) -> QWidget * {
        // Obtained before the check so that both branches can pass it on; the body has its
        // approval part even while no detail is loaded.
        DesktopApprovalSection *section = listApproval.section(page);
        if (!controller || !controller->detail()) {
            // A default view gives empty tables and texts without dashes, and leaves out the
            // project section and the receivable total.
            return buildDesktopInvoiceApplyDetailContent({}, section);
        }
        return buildDesktopInvoiceApplyDetailContent(
            desktopInvoiceApplyDetailView(shownRow(controller), *controller->detail(),
                                          controller->detailItems(), controller->detailProjects()),
            section);
    };
    // Yields an empty title when there is no controller or no shown row, through the default row
    // of shownRow.
    detail.shownName = [controller] { return shownRow(controller).invoiceTitle; };
    listApproval.attach(detail);
    detail.editLabel = QStringLiteral("编辑申请");
    detail.editName = QStringLiteral("invoice-apply-detail-edit");
    detail.deleteLabel = QStringLiteral("删除申请");
    detail.deleteName = QStringLiteral("invoice-apply-detail-delete");
    detail.deleteBeforeEdit = true;
    return detail;
}
