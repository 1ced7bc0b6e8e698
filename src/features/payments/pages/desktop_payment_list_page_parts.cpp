/*
 * Turns a payment kind and the current policy into the list page definition, with the columns,
 * filters, tag tones and restore step that go with it. Two of the policy's switches are read here:
 * one decides whether the approval status appears, the other is handed to the total card. The
 * approval switch reaches the columns as a plain flag, while the filter and the restore step keep
 * the policy and ask it when they are called. The callbacks run after the functions that make them
 * have returned, so they hold copies, shared pointers or guarded pointers instead of references to
 * the arguments.
 */
#include "features/payments/pages/desktop_payment_list_page_parts.h"

#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_payment_list_controller.h"
#include "features/payments/pages/desktop_payment_list_summary.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopPaymentListPageParts {

namespace {

// Shared by the filter and the restore step, and must equal the key of the approval status column,
// or a sort by that column would survive its hiding.
const QString approveStatusKey = QStringLiteral("approveStatus");

} // namespace

// Matches the label as shown, not a code, so a reworded or unknown label falls through to Info.
DesktopTagTone methodTone(const QString &label)
{
    if (label == QStringLiteral("电汇")) {
        return DesktopTagTone::Primary;
    }
    return label == QStringLiteral("现金") ? DesktopTagTone::Warning : DesktopTagTone::Info;
}

DesktopTagTone approveStatusTone(const QString &label)
{
    if (label == QStringLiteral("已通过")) {
        return DesktopTagTone::Success;
    }
    if (label == QStringLiteral("审批中")) {
        return DesktopTagTone::Warning;
    }
    return label == QStringLiteral("已驳回") ? DesktopTagTone::Danger : DesktopTagTone::Info;
}

// The unused label keeps the signature that Column::tone expects.
DesktopTagTone invoiceTone(const QString &)
{
    return DesktopTagTone::Primary;
}

QList<Column> shownColumns(const QList<Column> &columns, bool showsApprovalStatus)
{
    QList<Column> shown = columns;
    // The column is dropped by position, not by key, so the approval status must stay last in the
    // list. The empty check is needed because removeLast requires an element.
    if (!showsApprovalStatus && !shown.isEmpty()) {
        shown.removeLast();
    }
    return shown;
}

QList<DesktopListColumnSpec> columnSpecsOf(const QList<Column> &columns, bool showsApprovalStatus,
                                           const QString &emphasized)
{
    QList<DesktopListColumnSpec> specs;
    for (const Column &shown : shownColumns(columns, showsApprovalStatus)) {
        DesktopListColumnSpec column;
        column.key = QLatin1String(shown.key);
        // Titles hold Chinese text and need UTF-8 decoding; keys are read as Latin-1 and so must
        // stay plain ASCII.
        column.title = QString::fromUtf8(shown.title);
        column.width = shown.width;
        column.sortable = shown.sortable;
        // An empty name emphasizes nothing, even if a column had an empty key.
        column.emphasized = !emphasized.isEmpty() && column.key == emphasized;
        // A null tone leaves the cell builder unset.
        if (shown.tone) {
            column.cellBuilder = desktopTagCell(shown.tone);
        }
        specs.append(column);
    }
    return specs;
}

// Applies no policy: pass the result of shownColumns to get only the keys on display.
QStringList keysOf(const QList<Column> &columns)
{
    QStringList keys;
    for (const Column &column : columns) {
        keys.append(QLatin1String(column.key));
    }
    return keys;
}

DesktopListFilterSpec::Text text(const QString &key, const QString &label, const QString &focusKey,
                                 const QString &hint, int inputWidth)
{
    DesktopListFilterSpec::Text text;
    text.key = key;
    text.label = label;
    text.objectName = focusKey + QStringLiteral("-filter");
    text.focusKey = focusKey;
    text.inputWidth = inputWidth;
    text.hint = hint;
    return text;
}

DesktopListFilterSpec::Select select(const QString &key, const QString &label, const QString &objectName,
                                     QList<DesktopListFilterSpec::Option> options)
{
    DesktopListFilterSpec::Select select;
    select.key = key;
    select.label = label;
    select.objectName = objectName;
    select.options = std::move(options);
    select.inputWidth = 140;
    return select;
}

DesktopListFilterSpec::Select approvalSelect(std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                             const QString &objectName)
{
    // The choices are taken from the policy now, whereas visibility is asked again at each call of
    // `shown`.
    DesktopListFilterSpec::Select approval =
        select(approveStatusKey, QStringLiteral("审批状态"), objectName, policy->approvalStatusLabels);
    approval.shown = [policy] { return policy->showsApprovalStatus; };
    return approval;
}

std::function<void(QMap<QString, QString> &, QString &, QString &)>
restoring(std::shared_ptr<const DesktopPaymentListPolicy> policy, QString defaultSortColumn)
{
    return [policy, defaultSortColumn](QMap<QString, QString> &filters, QString &sortColumn,
                                       QString &sortDirection) {
        // The two defaults are filled independently and before the policy check, so they apply
        // under either policy: an empty column stored with "ascending" becomes the default column,
        // still ascending.
        if (sortColumn.isEmpty()) {
            sortColumn = defaultSortColumn;
        }
        if (sortDirection.isEmpty()) {
            sortDirection = QStringLiteral("descending");
        }
        if (policy->showsApprovalStatus) {
            return;
        }
        // Inserting replaces a stored value, so both the plain entry and its "draft." twin end up
        // empty instead of one keeping a hidden condition.
        filters.insert(approveStatusKey, QString());
        filters.insert(QStringLiteral("draft.") + approveStatusKey, QString());
        // The shared restore cannot leave the list unsorted: a sort by the hidden column falls back
        // to the list's default.
        if (sortColumn == approveStatusKey) {
            sortColumn = defaultSortColumn;
            sortDirection = QStringLiteral("descending");
        }
    };
}

DesktopListPageDefinition definitionFor(const Kind &kind,
                                        std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                        DesktopPaymentListState *state,
                                        QPointer<DesktopApprovalDetailController> approval)
{
    DesktopListPageDefinition definition;
    definition.name = kind.stem + QStringLiteral("-list");
    definition.listTitle = kind.name + QStringLiteral("列表");
    definition.refreshLabel = QStringLiteral("刷新") + kind.name + QStringLiteral("列表");
    definition.rowNumberWidth = 70;
    definition.emptyLabel = QStringLiteral("暂无") + kind.name;
    definition.exportLabel = QStringLiteral("导出") + kind.name;
    definition.keepsFiltersShown = true;
    definition.restoring = restoring(policy, kind.defaultSortColumn);
    // The guarded pointer stands in for the state's lifetime: the state belongs to this
    // controller, so once the controller is gone the raw state pointer must not be used.
    QPointer<DesktopListControllerBase> list = state ? state->listController() : nullptr;
    // Runs when the page asks for its summary, so the controller check and the policy's text
    // switch reflect that moment. The kind is copied because the parameter is only a reference.
    definition.summary = [kind, policy, list, state](DesktopListPage &) -> QWidget * {
        DesktopPaymentListSummary::Texts texts;
        texts.title = kind.name + QStringLiteral("合计");
        texts.loading = QStringLiteral("正在加载") + kind.name + QStringLiteral("合计");
        texts.failure = kind.name + QStringLiteral("合计加载失败");
        texts.name = kind.stem + QStringLiteral("-summary");
        return new DesktopPaymentListSummary(list ? state : nullptr, texts, policy->showsSummaryText);
    };

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.objectName = kind.stem + QStringLiteral("-detail-dialog");
    detail.height = 720;
    const QString businessKey = kind.businessKey;
    // Holds the approval controller weakly, so it may already be null when a detail finishes
    // loading.
    detail.loaded = [approval, businessKey](const QString &id) {
        loadDesktopListRowApproval(approval, businessKey, id);
    };
    detail.editLabel = QStringLiteral("编辑付款");
    detail.editName = kind.stem + QStringLiteral("-detail-edit");
    detail.deleteLabel = QStringLiteral("删除付款");
    detail.deleteName = kind.stem + QStringLiteral("-detail-delete");
    detail.deleteBeforeEdit = true;

    DesktopListPageDefinition::Delete &remove = definition.remove;
    remove.dialogName = kind.stem + QStringLiteral("-delete-dialog");
    remove.singleTitle = QStringLiteral("删除") + kind.name;
    remove.batchTitle = QStringLiteral("批量删除") + kind.name;
    const QString name = kind.name;
    remove.singleText = [name](const QString &shown) {
        return QStringLiteral("确定删除“") + shown + QStringLiteral("”的") + name + QStringLiteral("吗？");
    };
    remove.batchText = [name](int count) {
        // The count is filled in before the name is appended, so a percent sign in the name is
        // never taken for a placeholder. With 3 and "项目付款" it reads "确定删除当前页选中的 3 条项目付款吗？".
        return QStringLiteral("确定删除当前页选中的 %1 条").arg(count) + name + QStringLiteral("吗？");
    };
    return definition;
}

} // namespace DesktopPaymentListPageParts
