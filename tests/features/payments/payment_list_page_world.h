#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/payments/desktop_payment_list_policy.h"

#include "support/list_page_world.h"
#include "support/test_support.h"

#include <QtCore/QDate>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What both payment list page worlds share: a fixture over the workflow routes, signed in to one
// domain, the shared approval detail, the list controller, the page's inputs and its waits. A world
// installs its payment routes, signs in and sets `controller`; one with more loads than the list's
// tells them by `othersLoading`.
template <typename Page, typename Inputs, typename Controller, typename Row>
struct PaymentListPageWorldSupport : ListPageWorldSupport<Page>
{
    using Json = nlohmann::ordered_json;

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<WorkflowRoutesState> workflow;
    std::unique_ptr<Controller> controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> approval;
    QList<Row> edited;
    int created = 0;
    bool av = false;
    // The av API's rights.
    bool mayRead = true;
    bool mayDelete = true;

    // `basePath` is the list's service path of the domain; the approvals of the 29 payments from
    // `firstId` on wait at finance.
    PaymentListPageWorldSupport(bool inAv, std::string basePath, long long firstId)
        : av(inAv)
        , m_base(std::move(basePath))
    {
        std::vector<std::string> ids;
        for (long long id = firstId; id < firstId + 29; ++id) {
            ids.push_back(std::to_string(id));
        }
        workflow = installWorkflowRoutes(fixture.service,
                                         waitingApprovalsSeed(ids, "财务审批", "李四", "请补充发票"));
    }

    virtual ~PaymentListPageWorldSupport() { this->page.reset(); }

    // Signs in to the world's domain and builds the approval detail over its dictionaries.
    void signIn()
    {
        fixture.signIn(QStringLiteral("access-1"),
                       av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        dictionaries = listPageDictionaries(fixture);
        approval.reset(buildListPageApproval(fixture, *dictionaries));
    }

    virtual bool othersLoading() const { return false; }

    static std::string year() { return std::to_string(QDate::currentDate().year()); }

    Inputs inputs(bool canDelete = true, bool canEdit = true, bool canCreate = true, bool canExport = true)
    {
        Inputs result;
        result.policy = av ? DesktopPaymentListPolicy::avReadOnly(true) : DesktopPaymentListPolicy::factory();
        result.approvalDetail = approval.get();
        result.controller = controller.get();
        result.context = &context;
        result.mayDelete = canDelete;
        result.mayExport = canExport;
        if (av) {
            result.exporter.emplace(controller->repository());
        }
        if (canCreate) {
            result.create = [this] { ++created; };
        }
        if (canEdit) {
            result.edit = [this](const Row &row) { edited.append(row); };
        }
        return result;
    }

    // Builds and shows the page and waits until its first load and restore are done.
    bool open(Inputs pageInputs)
    {
        return this->showPage(std::move(pageInputs), [this] {
            return !controller->isLoading() && !controller->isSummaryLoading() && !othersLoading();
        });
    }
    bool open() { return open(inputs()); }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isDeleting() && !controller->isDetailLoading() &&
                   !controller->isSummaryLoading() && !controller->isAttachmentsLoading() && !othersLoading();
        });
    }

    std::string base() const { return m_base; }
    std::vector<ServiceRequest> listRequests() const
    {
        return fixture.service.requests("GET", base() + "/list");
    }
    std::size_t historyReads(const QString &id) const { return approvalHistoryReads(fixture, id); }

private:
    std::string m_base;
};
