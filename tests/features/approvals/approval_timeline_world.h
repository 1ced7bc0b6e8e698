#pragma once

#include "core/dict/dict_item.h"
#include "core/files/oss_upload_api.h"
#include "core/net/api_client.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_comment_composer.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"

#include "service/file_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace approval_timeline {

inline QCoro::Task<QList<DictItem>> noDictionaryItems(QString)
{
    co_return QList<DictItem>{};
}

inline QCoro::Task<OssUploadResult> uploadToService(ApiClient *client, UploadResult entry)
{
    const OssUploadApi api(*client);
    const OssUploadResult result = co_await api.upload(entry.localPath.trimmed(), entry.name);
    co_return result;
}

inline QCoro::Task<std::optional<QList<DesktopSystemFile>>> chosen(QList<DesktopSystemFile> files)
{
    co_return files;
}

// The first shown child of that type and name: a part replaced on a change waits hidden for its deletion.
template <typename T>
T *shownChild(const QWidget *parent, const QString &name = {})
{
    for (T *child : parent->findChildren<T *>(name)) {
        if (!child->isHidden() && child->isVisibleTo(parent->window())) {
            return child;
        }
    }
    return nullptr;
}

} // namespace approval_timeline

// The shared approval detail facade over the local service's sample workflow and its object store,
// signed in as user "1", with a window to show the screens in.
struct ApprovalTimelineWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<FileRoutesState> files;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DesktopApprovalDetailController> facade;
    QHash<QString, DesktopApprovalTask> waiting;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *host = nullptr;
    QTemporaryDir folder;

    explicit ApprovalTimelineWorld(WorkflowSeed seed = sampleWorkflowSeed())
    {
        // The workflow routes answer the file look-up: installed last.
        files = installFileRoutes(fixture.service);
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::factory);
        const TodoApi api = TodoApi::of(*fixture.client, fixture.scope());
        facade.reset(DesktopApprovalDetailController::build(
            api, [] { return QStringLiteral("1"); }, true, nullptr,
            [](QString type) { return approval_timeline::noDictionaryItems(std::move(type)); }));
        const auto page = awaitOutcome(api.pageByTaskWait({}, 1, 50));
        if (page.value) {
            for (const ApprovalTask &task : page.value->items) {
                waiting.insert(task.businessId.value_or(QString()),
                               DesktopApprovalTask::fromApprovalTask(task));
            }
        }
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("approval-timeline-window"));
        window->resize(900, 1000);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, Qt::white);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        host = new QVBoxLayout(window.get());
        host->setContentsMargins(24, 24, 24, 24);
    }

    ~ApprovalTimelineWorld()
    {
        window.reset();
        facade.reset();
    }

    bool settled() const
    {
        return waitUntil([this] {
            return !facade->isLoading() && !facade->detailController()->taskContextLoading() &&
                   !facade->comments().isLoading() && !facade->isWorkflowHistoryLoading() &&
                   !facade->comments().isSubmitting();
        });
    }

    bool loadTask(const QString &businessId)
    {
        const auto outcome = awaitOutcome(facade->load(waiting.value(businessId)));
        return outcome.done && settled();
    }

    // Puts the widget into the window, shown.
    template <typename T>
    T *show(T *widget)
    {
        host->addWidget(widget);
        host->addStretch();
        window->show();
        return widget;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // The visible widgets of a type and name, deleted ones still waiting for their deletion left out.
    template <typename T>
    QList<T *> visible(const QString &name = {}) const
    {
        QList<T *> shown;
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible()) {
                shown.append(widget);
            }
        }
        return shown;
    }

    // Every text of the visible labels, plain and elided, one per line.
    QString shownTexts() const
    {
        QStringList texts;
        for (const QLabel *label : visible<QLabel>()) {
            texts.append(label->text());
        }
        for (const DesktopElidedLabel *label : visible<DesktopElidedLabel>()) {
            texts.append(label->text());
        }
        return texts.join(QLatin1Char('\n'));
    }

    // A toast with the text was raised in the window.
    bool toasted(const QString &text) const
    {
        for (const QWidget *toast :
             window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(QStringLiteral("：") + text)) {
                return true;
            }
        }
        return false;
    }

    // A local file of the given size for the upload.
    DesktopSystemFile file(const QString &name, qint64 size)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QByteArray(qMin<qint64>(size, 4096), 'x'));
        }
        return {path, name, size};
    }

    DesktopApprovalCommentComposerServices services(QList<DesktopSystemFile> picked)
    {
        DesktopApprovalCommentComposerServices result;
        result.chooser = [picked](DesktopFileChooserRequest) { return approval_timeline::chosen(picked); };
        ApiClient *client = fixture.client.get();
        result.upload = [client](UploadResult entry) {
            return approval_timeline::uploadToService(client, std::move(entry));
        };
        return result;
    }

    // The comments of a business record as the service holds them.
    nlohmann::ordered_json serviceComments(const std::string &businessId) const
    {
        const WorkflowSeed seed = routes->seed();
        const auto found = seed.comments.find(businessId);
        return found == seed.comments.end() ? nlohmann::ordered_json::array() : found->second;
    }
};
