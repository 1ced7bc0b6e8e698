#pragma once

#include "core/async/ignoring_failure.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_payment_list_policy.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "kit/list_page/desktop_list_page_of.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DesktopTotalledListState;

// What one payment kind's list is beside the other's, whatever else the shared list page does for
// both: the object-name stem ("project-payment"), the kind in its texts ("项目付款"), the sort a
// restore falls back to and the approval's business key.
struct DesktopPaymentListKind
{
    QString stem;
    QString name;
    QString defaultSortColumn;
    QString businessKey;

    static const DesktopPaymentListKind &project();
    static const DesktopPaymentListKind &general();

    // The definition both kinds share: the titles and labels made from the kind, the filters' shown
    // state kept, the restore of `restoring`, the amount total card over the list's state, the
    // detail's delete and edit buttons (delete first) with the approval read after a detail loaded,
    // and the delete question. The state belongs to a list controller that outlives the page.
    DesktopListPageDefinition definition(std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                         DesktopTotalledListState *state,
                                         QPointer<DesktopApprovalDetailController> approval) const;

    // What a reopened tab restores: an empty stored sort becomes the kind's default, and what the
    // current policy may not ask for (the approval status filter, a sort by it) is dropped.
    std::function<void(QMap<QString, QString> &, QString &, QString &)>
    restoring(std::shared_ptr<const DesktopPaymentListPolicy> policy) const;

    // The "审批状态" select with "全部" and the policy's codes, shown while the current policy shows
    // the approval status.
    static DesktopListFilterSpec::Select
    approvalSelect(std::shared_ptr<const DesktopPaymentListPolicy> policy, const QString &objectName);

    // The "付款方式" and "发票情况" selects both lists offer ("<stem>-method-filter", "-invoice-filter").
    DesktopListFilterSpec::Select methodSelect() const;
    DesktopListFilterSpec::Select invoiceSelect() const;
    // The detail's invoice section under its title (with the list's attachments) and its remark.
    static DesktopListDetailSection invoiceSection(const QString &title, const Json &detail,
                                                   const QString &rowInvoiceStatus);
    static DesktopListDetailSection remarkSection(const Json &detail);

    // The approval flow of a detail, "审批流程" of the record under the kind's business key.
    DesktopListApproval approvalOf(QPointer<DesktopApprovalDetailController> approval) const
    {
        return {approval, businessKey, QStringLiteral("审批流程")};
    }
};

// What the shell hands a payment list page beside every list's inputs; it pushes a new set on each of
// its updates.
template <typename Controller, typename Row, typename Export>
struct DesktopPaymentListPageInputs : DesktopListPageInputs<Controller, Row>
{
    // The domain's approval status display; rebuilt by the shell each time.
    DesktopPaymentListPolicy policy = DesktopPaymentListPolicy::factory();
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    // The av export over its own repository; without one the page exports through the controller's.
    std::optional<Export> exporter;
};

// What a payment list page keeps beside its inputs: the policy its filters and detail follow.
struct DesktopPaymentListPageState
{
    std::shared_ptr<DesktopPaymentListPolicy> policy = std::make_shared<DesktopPaymentListPolicy>();
};

// A payment list page of either kind, made from the kind's definition over the page's binding: a
// policy that stops showing the approval status drops its draft and, after the frame, applies the
// query without it. Rows carry their `paymentId`.
template <typename Inputs, typename Controller>
class DesktopPaymentListPageOf : public DesktopListPageOf<Inputs, Controller, DesktopPaymentListPageState>
{
    using Base = DesktopListPageOf<Inputs, Controller, DesktopPaymentListPageState>;

public:
    using Bound = typename Base::Bound;
    // The kind's definition; the binding's policy is that of the inputs the page is built with.
    using Define = DesktopListPageDefinition (*)(const Bound &binding);

protected:
    DesktopPaymentListPageOf(Define define, Inputs inputs, QWidget *parent)
        : Base(unitOf(define), std::move(inputs), parent)
    {}

    // The table of `columns` over the controller's rows, each by its `paymentId` and spoken by
    // `nameOf(row)`; "approveStatus" only while the policy the page was built with shows it: every row
    // holds one cell per column.
    template <typename Row, typename NameOf>
    static void defineTable(DesktopListPageDefinition &definition, const Bound &binding,
                            const DesktopListColumnTable<Row> &columns, NameOf nameOf)
    {
        QPointer<Controller> controller = binding->inputs.controller;
        const bool approvalColumn = binding->state.policy->showsApprovalStatus;
        (approvalColumn ? columns : columns.without({QStringLiteral("approveStatus")}))
            .define(
                definition, [controller] { return controller ? controller->rows() : QList<Row>(); },
                &Row::paymentId, std::move(nameOf));
    }

    // The detail dialog of the shown row: the sections `sectionsOf(detail, row)` builds under the
    // kind's "<stem>-detail" with the attachments and the kind's approval, and `nameOf(row)` as its
    // shown name.
    template <typename SectionsOf, typename NameOf>
    static void defineDetail(DesktopListPageDefinition::Detail &detail, const DesktopPaymentListKind &kind,
                             QPointer<Controller> controller,
                             QPointer<DesktopApprovalDetailController> approval, SectionsOf sectionsOf,
                             NameOf nameOf)
    {
        using Row = typename decltype(controller->shownRow())::value_type;
        detail.content = [objectName = kind.stem + QStringLiteral("-detail"),
                          listApproval = kind.approvalOf(approval), controller,
                          sectionsOf](DesktopListPage &page) -> QWidget * {
            const Row row = controller->shownRow().value_or(Row{});
            return buildDesktopListDetailContent(objectName, sectionsOf(*controller->detail(), row),
                                                 controller, listApproval.section(page));
        };
        detail.shownName = [controller, nameOf] {
            const std::optional<Row> row = controller ? controller->shownRow() : std::nullopt;
            return row ? nameOf(*row) : QString();
        };
    }

private:
    static typename Base::Unit unitOf(Define define)
    {
        typename Base::Unit unit;
        unit.define = [define](const Bound &binding) {
            *binding->state.policy = binding->inputs.policy;
            return define(binding);
        };
        unit.built = [](Base &page) { page.watch(page.inputs().approvalDetail); };
        unit.adopt = [](Base &page, const Inputs &) {
            DesktopPaymentListPolicy &policy = *page.state().policy;
            const bool hidesNow = policy.showsApprovalStatus && !page.inputs().policy.showsApprovalStatus;
            policy = page.inputs().policy;
            if (!hidesNow) {
                return;
            }
            page.setSelectDraft(QStringLiteral("approveStatus"), QString());
            QPointer<Base> self(&page);
            QTimer::singleShot(0, &page, [self] {
                if (!self || !self->binding()->controller) {
                    return;
                }
                const QPointer<Controller> controller = self->binding()->controller;
                ignoringFailure(controller->applyQuery(self->state().policy->normalize(controller->query())));
                self->savePageState();
            });
        };
        return unit;
    }
};
