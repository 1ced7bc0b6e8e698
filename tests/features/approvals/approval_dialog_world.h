#pragma once

#include "core/dict/dict_cache.h"
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"
#include "features/approvals/todo/todo_repository.h"

#include "service/file_routes.h"
#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>
#include <stdexcept>

namespace approval_dialog_world {

inline nlohmann::ordered_json dictEntry(const char *label, const char *value)
{
    return nlohmann::ordered_json{{"dictLabel", label}, {"dictValue", value}};
}

// The dictionaries the business contents of the sample records read.
inline std::map<std::string, nlohmann::ordered_json> approvalDictionaries()
{
    std::map<std::string, nlohmann::ordered_json> dictionaries = TenantSeed::defaultDictionaries();
    dictionaries.merge(projectStatusDictionaries());
    dictionaries.merge(sampleApprovalDictionaries());
    // The waiting establishment's own approval code.
    dictionaries["erp_approve_status"].push_back(dictEntry("审批中", "approving"));
    return dictionaries;
}

// The project of the waiting establishment task 1003.
inline nlohmann::ordered_json project1003()
{
    return nlohmann::ordered_json::parse(R"({
        "projectId": 1003, "projectName": "滨江花园装修", "clientName": "滨江置业",
        "clientPrincipal": "王经理", "projectManagerName": "李工", "laborCost": 1200.0,
        "materialCost": "350.50", "paymentAmount": 0, "reimbursementAmount": "0.00",
        "establishDate": "2026-12-09 16:20:00", "initialProjectAmount": "10002.00",
        "entryDate": "2026-12-12 08:00:00", "exitDate": null,
        "contractFinalPaymentTime": "2027-06-30 00:00:00", "projectStatus": "processing",
        "approveStatus": "approving", "attachmentUrl": "", "finalReceivableAmount": "12000.00",
        "totalCostAmount": "1550.50", "profitAmount": "10449.50", "invoiceStatus": "unissued",
        "receiptStatus": "unreceived", "remark": "按期完工"})");
}

// The shell's selection as the dialog's load: the task loaded into the facade; a failing one throws.
inline QCoro::Task<void> selectTask(QPointer<DesktopApprovalDetailController> facade,
                                    DesktopApprovalTask task, std::shared_ptr<int> failuresLeft)
{
    if (*failuresLeft > 0) {
        --*failuresLeft;
        throw std::runtime_error("selection failed");
    }
    if (facade) {
        QCoro::Task<void> loading = facade->load(std::move(task));
        co_await std::move(loading);
    }
}

} // namespace approval_dialog_world

// A task detail dialog opened over the world's window, and the task that ends when it closes.
struct OpenedTaskDialog
{
    QCoro::Task<void> shown;
    QPointer<DesktopApprovalTaskDetailDialog> dialog;
};

// The approval screens' world: the local workflow, project, dictionary and object-storage routes,
// signed in as user "1" of a factory tenant; the shared facade over every business detail provider,
// the inbox, and a window the dialogs open over.
struct ApprovalDialogWorld
{
    // The facade judges resubmission for its own domain (the session stays a factory one).
    explicit ApprovalDialogWorld(WorkflowSeed seed = sampleWorkflowSeed(),
                                 ManagementBusinessDomain facadeDomain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        files = installFileRoutes(fixture.service);
        ProjectRoutesSeed projectSeed;
        projectSeed.projects = {approval_dialog_world::project1003()};
        projects = installProjectRoutes(fixture.service, projectSeed);
        TenantSeed tenant;
        tenant.dictionaries = approval_dialog_world::approvalDictionaries();
        installTenantRoutes(fixture.service, tenant);
        // Installed after the file routes: its object-storage look-up answers the comments' files.
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::factory);
        ApiClient *client = fixture.client.get();
        dictionaries = std::make_unique<DictCache>([client](QString path) { return client->get(path); });
        DictCache *cache = dictionaries.get();
        const TodoApi api = TodoApi::of(*client, fixture.scope());
        const AppBusinessDirectory directory =
            buildTodoBusinessDetailDirectory(api, [cache](QString type) { return cache->get(type); });
        auto repository = std::make_shared<const ApprovalDetailRepository>(api, directory);
        facade = std::make_unique<DesktopApprovalDetailController>(
            [] { return QStringLiteral("1"); }, new ApprovalDetailController(api, repository), facadeDomain);
        todo = new TodoController(std::make_shared<const TodoRepository>(api));
        inbox = std::make_unique<DesktopApprovalInboxController>(todo);
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("approval-test-window"));
        window->resize(1280, 860);
        window->show();
    }

    ~ApprovalDialogWorld()
    {
        window.reset();
        facade.reset();
        inbox.reset();
    }

    // The task of the list whose business id this is, as the inbox shows it.
    std::optional<DesktopApprovalTask> task(const QString &tab, const QString &businessId)
    {
        awaitOutcome(inbox->refresh(tab));
        waitUntil([&] { return !inbox->isLoadingOf(tab); });
        for (const DesktopApprovalTask &row : inbox->tasksOf(tab)) {
            if (row.source.businessId == businessId) {
                return row;
            }
        }
        return std::nullopt;
    }

    // Loads the task into the facade and waits until comments, task actions and history are in.
    bool load(const DesktopApprovalTask &row)
    {
        const auto outcome = awaitOutcome(facade->load(row));
        return outcome.done && settled();
    }
    bool settled()
    {
        return waitUntil([this] {
            return !facade->isLoading() && !facade->detailController()->taskContextLoading() &&
                   !facade->comments().isLoading() && !facade->isWorkflowHistoryLoading();
        });
    }

    // The dialog's inputs as the workspace gives them, loading through the facade; `failingLoads`
    // selections fail first.
    DesktopApprovalTaskDetailDialogInputs dialogInputs(const DesktopApprovalTask &row, bool reviewer,
                                                       int failingLoads = 0)
    {
        DesktopApprovalTaskDetailDialogInputs inputs;
        inputs.task = row;
        inputs.facade = facade.get();
        inputs.reminders = &inbox->reminders();
        QPointer<DesktopApprovalDetailController> guarded(facade.get());
        auto failuresLeft = std::make_shared<int>(failingLoads);
        inputs.load = [guarded, row, failuresLeft] {
            return approval_dialog_world::selectTask(guarded, row, failuresLeft);
        };
        inputs.reviewer = reviewer;
        inputs.files.upload = uploader();
        return inputs;
    }

    OpenedTaskDialog openTask(DesktopApprovalTaskDetailDialogInputs inputs)
    {
        OpenedTaskDialog opened{DesktopApprovalTaskDetailDialog::show(window.get(), std::move(inputs)),
                                nullptr};
        waitUntil([&] { return (opened.dialog = window->findChild<DesktopApprovalTaskDetailDialog *>()); });
        return opened;
    }

    // Until the dialog has loaded and the facade has everything in.
    bool dialogSettled(const OpenedTaskDialog &opened)
    {
        return waitUntil([&] { return opened.dialog && !opened.dialog->isLoading(); }) && settled();
    }

    // A file on disk the uploads can read.
    QString localFile(const QString &name, const QByteArray &content = QByteArrayLiteral("approval file"))
    {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // An open dialog that answers each pick with the next list of names, made as files on disk.
    DesktopFileChooser chooser(QList<QStringList> picks)
    {
        auto queue = std::make_shared<QList<QList<DesktopSystemFile>>>();
        for (const QStringList &names : std::as_const(picks)) {
            QList<DesktopSystemFile> chosen;
            for (const QString &name : names) {
                const QString path = localFile(name);
                chosen.append({path, name, QFileInfo(path).size()});
            }
            queue->append(chosen);
        }
        return [queue](DesktopFileChooserRequest) { return answerPick(queue); };
    }
    static QCoro::Task<std::optional<QList<DesktopSystemFile>>>
    answerPick(std::shared_ptr<QList<QList<DesktopSystemFile>>> queue)
    {
        if (queue->isEmpty()) {
            co_return std::nullopt;
        }
        co_return queue->takeFirst();
    }

    // The real object-storage upload over the test client.
    AttachmentUploader uploader()
    {
        ApiClient *client = fixture.client.get();
        return [client](UploadResult entry) {
            return OssUploadApi(*client).upload(entry.localPath, entry.name);
        };
    }

    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    nlohmann::ordered_json lastBody(const std::string &method, const std::string &path) const
    {
        const std::vector<ServiceRequest> sent = fixture.service.requests(method, path);
        return sent.empty() ? nlohmann::ordered_json() : sent.back().json();
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    ApiFixture fixture;
    QTemporaryDir folder;
    std::shared_ptr<FileRoutesState> files;
    std::shared_ptr<ProjectRoutesState> projects;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DictCache> dictionaries;
    std::unique_ptr<DesktopApprovalDetailController> facade;
    TodoController *todo = nullptr;
    std::unique_ptr<DesktopApprovalInboxController> inbox;
    std::unique_ptr<QWidget> window;
};
