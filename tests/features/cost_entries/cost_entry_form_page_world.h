#pragma once

#include "cost_entry_form_fake.h"
#include "features/cost_entries/desktop_project_cost_entry_controller.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_dialog.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

// What the fake open dialog answers: one list of files per opening, and how often it opened.
struct CostEntryFilePicks
{
    QList<QList<DesktopSystemFile>> answers;
    int openings = 0;
};

inline QCoro::Task<std::optional<QList<DesktopSystemFile>>>
costEntryFakeChoose(std::shared_ptr<CostEntryFilePicks> picks)
{
    ++picks->openings;
    if (picks->answers.isEmpty()) {
        co_return std::nullopt;
    }
    co_return picks->answers.takeFirst();
}

inline QCoro::Task<OssUploadResult> costEntryFakeUpload(std::shared_ptr<FakeCostEntryGateway> gateway,
                                                        UploadResult entry)
{
    co_return co_await gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
}

inline DesktopSystemFile costEntrySystemFile(const QString &name, qint64 size = 7)
{
    return DesktopSystemFile{QStringLiteral("/tmp/cost-entry/") + name, name, size};
}

// The cost entry form page over the fake gateway, in a shown window. The controllers it makes are
// disposed and deleted after the window and its pages are gone.
struct CostEntryFormPageWorld : CostEntryFormFakes
{
    std::shared_ptr<CostEntryFilePicks> picks = std::make_shared<CostEntryFilePicks>();
    std::unique_ptr<QWidget> window;
    QList<QPointer<DesktopProjectCostEntryController>> controllers;
    // The open dialogs' runs, kept until the world ends.
    std::vector<QCoro::Task<void>> dialogs;

    explicit CostEntryFormPageWorld(QSize size = QSize(1280, 860))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
    }

    ~CostEntryFormPageWorld()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A page that owned its controller has released it by now.
        for (const QPointer<DesktopProjectCostEntryController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // The av form starts with a bank transfer and offers peer companies.
    DesktopProjectCostEntryController *controller(bool av = false)
    {
        std::shared_ptr<FakeCostEntryGateway> uploads = gateway;
        auto *made = new DesktopProjectCostEntryController(newForm(av), [uploads](UploadResult entry) {
            return costEntryFakeUpload(uploads, std::move(entry));
        });
        controllers.append(made);
        return made;
    }

    DesktopFileChooser chooser() const
    {
        std::shared_ptr<CostEntryFilePicks> state = picks;
        return [state](DesktopFileChooserRequest) { return costEntryFakeChoose(state); };
    }

    DesktopProjectCostEntryPageOptions options(DesktopProjectCostEntryController *given) const
    {
        DesktopProjectCostEntryPageOptions options;
        options.controller = given;
        options.fileChooser = chooser();
        return options;
    }

    // A tab page shown in the window, loaded.
    DesktopProjectCostEntryPage *openTab(DesktopProjectCostEntryPageOptions options) const
    {
        auto *page = new DesktopProjectCostEntryPage(std::move(options), window.get());
        page->resize(window->size());
        page->show();
        waitUntil([page] { return page->controller() && !page->controller()->isLoading(); });
        return page;
    }

    // Opens the dialog for a new entry over the controller and waits until its page has loaded; the
    // outcome tells how the dialog closed. Null when no new page loaded in time.
    DesktopProjectCostEntryPage *openDialog(DesktopProjectCostEntryController *given,
                                            std::shared_ptr<Outcome<bool>> outcome)
    {
        QList<QPointer<DesktopProjectCostEntryPage>> before;
        for (DesktopProjectCostEntryPage *shown : window->findChildren<DesktopProjectCostEntryPage *>()) {
            before.append(shown);
        }
        dialogs.push_back(
            recordOutcome(showDesktopProjectCostEntryDialog({}, window.get(), given), std::move(outcome)));
        DesktopProjectCostEntryPage *opened = nullptr;
        const bool loaded = waitUntil([&] {
            for (DesktopProjectCostEntryPage *shown : window->findChildren<DesktopProjectCostEntryPage *>()) {
                if (!before.contains(shown)) {
                    opened = shown;
                }
            }
            return opened && !given->isLoading();
        });
        return loaded ? opened : nullptr;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    DesktopProjectCostEntryPage *page() const { return window->findChild<DesktopProjectCostEntryPage *>(); }

    DesktopModalDialog *discardQuestion() const
    {
        // Closed dialogs go away with deleteLater, which a plain processEvents leaves pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<DesktopModalDialog *>(QStringLiteral("desktop-form-discard-dialog"));
    }

    // Fills every field a project payment by bank transfer needs.
    static QCoro::Task<void> fillValidEntry(DesktopProjectCostEntryPage *page)
    {
        QPointer<DesktopProjectCostEntryPage> guarded(page);
        DesktopProjectCostEntryController *controller = page->controller();
        page->chooseCostType(controller->costTypes().front());
        co_await controller->selectProject(controller->projects().front());
        co_await controller->selectPaymentMethod(cost_entry_form::DesktopCostPaymentMethod::bankTransfer);
        if (guarded) {
            controller->amountController().setText(QStringLiteral("1,280.5"));
            controller->payeeController().setText(QStringLiteral("张三"));
        }
    }

    static bool fill(DesktopProjectCostEntryPage *page)
    {
        QCoro::Task<void> task = fillValidEntry(page);
        return waitForTask(task);
    }
};
