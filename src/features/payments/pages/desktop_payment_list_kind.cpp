#include "features/payments/pages/desktop_payment_list_kind.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/list/desktop_totalled_list_controller.h"
#include "kit/list_page/desktop_list_total_card.h"

namespace {

const QString approveStatusKey = QStringLiteral("approveStatus");

} // namespace

const DesktopPaymentListKind &DesktopPaymentListKind::project()
{
    static const DesktopPaymentListKind kind{QStringLiteral("project-payment"), QStringLiteral("项目付款"),
                                             QStringLiteral("submitDate"), QStringLiteral("project_payment")};
    return kind;
}

const DesktopPaymentListKind &DesktopPaymentListKind::general()
{
    static const DesktopPaymentListKind kind{QStringLiteral("general-payment"), QStringLiteral("综合付款"),
                                             QStringLiteral("createTime"), QStringLiteral("admin_payment")};
    return kind;
}

DesktopListFilterSpec::Select DesktopPaymentListKind::methodSelect() const
{
    return DesktopListFilterSpec::Select::of(QStringLiteral("paymentMethod"), QStringLiteral("付款方式"),
                                             stem + QStringLiteral("-method-filter"),
                                             {{QStringLiteral("bank_transfer"), QStringLiteral("电汇")},
                                              {QStringLiteral("cash"), QStringLiteral("现金")},
                                              {QStringLiteral("credit"), QStringLiteral("供应商挂账")}},
                                             140);
}

DesktopListFilterSpec::Select DesktopPaymentListKind::invoiceSelect() const
{
    return DesktopListFilterSpec::Select::of(QStringLiteral("invoiceStatus"), QStringLiteral("发票情况"),
                                             stem + QStringLiteral("-invoice-filter"),
                                             InvoiceStatusVocabulary::filterOptions(), 140);
}

DesktopListDetailSection DesktopPaymentListKind::invoiceSection(const QString &title, const Json &detail,
                                                                const QString &rowInvoiceStatus)
{
    const auto text = [&detail](const char *key, const QString &fallback = {}) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    return {
        title,
        {
            {QStringLiteral("发票情况"), desktopInvoiceStatusLabel(text("invoiceStatus", rowInvoiceStatus))},
            {QStringLiteral("发票类型"), desktopInvoiceTypeLabel(text("invoiceType"))},
            {QStringLiteral("税点"), desktopTaxRateLabel(text("taxRate"))},
            DesktopListDetailField::attachmentsField(),
        }};
}

DesktopListDetailSection DesktopPaymentListKind::remarkSection(const Json &detail)
{
    return {QStringLiteral("备注信息"),
            {{QStringLiteral("备注"), JsonText::memberTextOr(detail, "remark", QString()), true}}};
}

DesktopListFilterSpec::Select
DesktopPaymentListKind::approvalSelect(std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                       const QString &objectName)
{
    DesktopListFilterSpec::Select approval = DesktopListFilterSpec::Select::of(
        approveStatusKey, QStringLiteral("审批状态"), objectName, policy->approvalStatusLabels, 140);
    approval.shown = [policy] { return policy->showsApprovalStatus; };
    return approval;
}

std::function<void(QMap<QString, QString> &, QString &, QString &)>
DesktopPaymentListKind::restoring(std::shared_ptr<const DesktopPaymentListPolicy> policy) const
{
    return [policy, defaultSortColumn = defaultSortColumn](QMap<QString, QString> &filters,
                                                           QString &sortColumn, QString &sortDirection) {
        if (sortColumn.isEmpty()) {
            sortColumn = defaultSortColumn;
        }
        if (sortDirection.isEmpty()) {
            sortDirection = QStringLiteral("descending");
        }
        if (policy->showsApprovalStatus) {
            return;
        }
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

DesktopListPageDefinition
DesktopPaymentListKind::definition(std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                   DesktopTotalledListState *state,
                                   QPointer<DesktopApprovalDetailController> approval) const
{
    DesktopListPageDefinition definition;
    definition.name = stem + QStringLiteral("-list");
    definition.listTitle = name + QStringLiteral("列表");
    definition.refreshLabel = QStringLiteral("刷新") + name + QStringLiteral("列表");
    definition.rowNumberWidth = 70;
    definition.emptyLabel = QStringLiteral("暂无") + name;
    definition.exportLabel = QStringLiteral("导出") + name;
    definition.kept.filtersShown = true;
    definition.restoring = restoring(policy);
    // The totals and the filters stand above the table: on a window that would leave it fewer than six
    // rows (four at 1600 × 1000) the page scrolls instead.
    definition.minimumBodyHeight = definition.bodyHeightShowing(6);
    QPointer<DesktopListControllerBase> list = state ? state->listController() : nullptr;
    definition.summary = [kind = *this, policy, list, state](DesktopListPage &) -> QWidget * {
        DesktopListTotalCard::Texts texts;
        texts.title = kind.name + QStringLiteral("合计");
        texts.loading = QStringLiteral("正在加载") + kind.name + QStringLiteral("合计");
        texts.failure = kind.name + QStringLiteral("合计加载失败");
        texts.name = kind.stem + QStringLiteral("-summary");
        return new DesktopListTotalCard(list ? state : nullptr, texts, policy->showsSummaryText);
    };

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.objectName = stem + QStringLiteral("-detail-dialog");
    detail.height = 720;
    approvalOf(approval).attach(detail);
    detail.editLabel = QStringLiteral("编辑付款");
    detail.editName = stem + QStringLiteral("-detail-edit");
    detail.deleteLabel = QStringLiteral("删除付款");
    detail.deleteName = stem + QStringLiteral("-detail-delete");
    detail.deleteBeforeEdit = true;

    definition.remove = DesktopListPageDefinition::Delete::of(
        stem + QStringLiteral("-delete-dialog"), name, QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::beforeNoun);
    return definition;
}
