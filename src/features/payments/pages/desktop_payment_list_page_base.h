#pragma once

#include "core/async/ignoring_failure.h"
#include "core/json.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_payment_list_policy.h"
#include "features/payments/pages/desktop_payment_detail_content.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DesktopWorkspaceContextController;

// What the shell hands a payment list page; it pushes a new set on each of its updates.
template <typename Controller, typename Row, typename Export>
struct DesktopPaymentListPageInputsOf
{
    // The domain's approval status display; rebuilt by the shell each time.
    DesktopPaymentListPolicy policy = DesktopPaymentListPolicy::factory();
    // Shell-owned, outlive the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    Controller *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    bool canDelete = false;
    bool canExport = false;
    // The av export over its own repository; without one the page exports through the controller's.
    std::optional<Export> exporter;
    // Empty when the user may not create.
    std::function<void()> onCreate;
    // Empty when the user may not edit.
    std::function<void(const Row &)> onEdit;
};

// What both payment list pages are beside their definition: the shell's inputs (policy, approval
// detail, controller, context, rights, export and the create and edit actions) pushed anew on each of
// its updates, the row a ticked id or the shown detail stands for, and a policy that stops showing the
// approval status dropping its draft and, after the frame, applying the query without it. `Inputs`
// has the fields `policy`, `approvalDetail`, `controller`, `context`, `canDelete`, `canExport`,
// `onCreate` and `onEdit`; rows carry their `paymentId`.
template <typename Inputs, typename Controller, typename Row>
class DesktopPaymentListPageBase : public DesktopListPage
{
public:
    // A policy that stops showing the approval status empties its draft and, after the frame,
    // applies the query without it.
    void setInputs(Inputs inputs)
    {
        const bool hidesNow = m_policy->showsApprovalStatus && !inputs.policy.showsApprovalStatus;
        m_inputs = std::move(inputs);
        *m_policy = m_inputs.policy;
        setActions(actionsOf());
        if (!hidesNow) {
            return;
        }
        setSelectDraft(QStringLiteral("approveStatus"), QString());
        QPointer<DesktopPaymentListPageBase> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->m_controller) {
                return;
            }
            ignoringFailure(
                self->m_controller->applyQuery(self->m_policy->normalize(self->m_controller->query())));
            self->savePageState();
        });
    }
    const Inputs &inputs() const { return m_inputs; }

    // The row of the current page with the id.
    static std::optional<Row> rowOf(const QPointer<Controller> &controller, const QString &id)
    {
        if (!controller) {
            return std::nullopt;
        }
        for (const Row &row : controller->rows()) {
            if (row.paymentId == id) {
                return row;
            }
        }
        return std::nullopt;
    }

    // The row of the shown detail: the page's row, else the one the detail describes (a reload may
    // have moved the payment off the page while its dialog was open).
    static std::optional<Row> shownRowOf(const QPointer<Controller> &controller)
    {
        if (!controller || !controller->detail()) {
            return std::nullopt;
        }
        const QString id = controller->detailId().value_or(QString());
        if (std::optional<Row> row = rowOf(controller, id)) {
            return row;
        }
        Json map = *controller->detail();
        if (map.is_object()) {
            map["paymentId"] = id.toStdString();
        }
        try {
            return Row::fromJson(map);
        } catch (...) {
            return std::nullopt;
        }
    }

protected:
    // The detail dialog of the shown row: the sections `sectionsOf(detail, row)` builds under
    // `objectName` with the attachments and the approval under `businessKey`, and `nameOf(row)` as its
    // shown name.
    template <typename SectionsOf, typename NameOf>
    static void defineDetail(DesktopListPageDefinition::Detail &detail, const QString &objectName,
                             const QString &businessKey, QPointer<Controller> controller,
                             QPointer<DesktopApprovalDetailController> approval, SectionsOf sectionsOf,
                             NameOf nameOf)
    {
        detail.content = [objectName, businessKey, controller, approval,
                          sectionsOf](DesktopListPage &page) -> QWidget * {
            DesktopApprovalSection *section =
                buildDesktopListApprovalSection(page, approval, businessKey, QStringLiteral("审批流程"));
            const Row row = shownRowOf(controller).value_or(Row{});
            return buildDesktopPaymentDetailContent(objectName, sectionsOf(*controller->detail(), row),
                                                    controller, section);
        };
        detail.shownName = [controller, nameOf] {
            const std::optional<Row> row = shownRowOf(controller);
            return row ? nameOf(*row) : QString();
        };
    }

    // The policy is shared with the definition's filters and detail, which follow it.
    DesktopPaymentListPageBase(DesktopListPageDefinition definition, Inputs inputs,
                               std::shared_ptr<DesktopPaymentListPolicy> policy, QWidget *parent)
        : DesktopListPage(std::move(definition), inputs.controller, inputs.context, {}, parent)
        , m_inputs(std::move(inputs))
        , m_controller(m_inputs.controller)
        , m_policy(std::move(policy))
    {
        watch(m_inputs.approvalDetail);
        setActions(actionsOf());
    }

    DesktopListPageActions actionsOf() const
    {
        DesktopListPageActions actions;
        actions.mayDelete = m_inputs.canDelete;
        actions.mayExport = m_inputs.canExport;
        actions.create = m_inputs.onCreate;
        if (m_inputs.onEdit) {
            QPointer<Controller> controller = m_controller;
            const auto edit = m_inputs.onEdit;
            actions.edit = [controller, edit](const QString &id, DesktopListEditSource source) {
                const std::optional<Row> row =
                    source == DesktopListEditSource::detail ? shownRowOf(controller) : rowOf(controller, id);
                if (row && row->paymentId == id) {
                    edit(*row);
                }
            };
        }
        return actions;
    }

    Inputs m_inputs;
    QPointer<Controller> m_controller;
    // The current policy, which the filters and the detail follow.
    std::shared_ptr<DesktopPaymentListPolicy> m_policy;
};
