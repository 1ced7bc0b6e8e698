#pragma once

#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/pages/desktop_project_settlement_dialog.h"
#include "features/settlements/pages/desktop_project_settlement_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "settlement_world.h"

#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <utility>
#include <vector>

// Tenants by their settlement rules: every kind automatic but other with the bonus part (the full
// set, cost entries and allocated expenses), every kind typed with evidence (manual settlement), and
// nothing at all.
inline const QStringList settlementBonusTenant{
    QStringLiteral("project_payment"),    QStringLiteral("admin_payment"),
    QStringLiteral("production_report"),  QStringLiteral("material_issue"),
    QStringLiteral("inventory_ledger"),   QStringLiteral("performance_bonus"),
    QStringLiteral("project_cost_entry"), QStringLiteral("allocated_expense")};
inline const QStringList settlementManualTenant{QStringLiteral("manual_settlement"),
                                                QStringLiteral("project_payment")};

// What the fake open dialog answers: one list of files per opening, and how often it opened.
struct SettlementFilePicks
{
    QList<QList<DesktopSystemFile>> answers;
    int openings = 0;
    // The next opening gives a file without a local path, as a cloud drive's may.
    bool noLocalPath = false;
};

inline QCoro::Task<std::optional<QList<DesktopSystemFile>>>
settlementFakeChoose(std::shared_ptr<SettlementFilePicks> picks)
{
    ++picks->openings;
    if (std::exchange(picks->noLocalPath, false)) {
        throw DesktopFilePickerException();
    }
    if (picks->answers.isEmpty()) {
        co_return std::nullopt;
    }
    co_return picks->answers.takeFirst();
}

inline QCoro::Task<ErpCapabilitySet> settlementCodes(std::shared_ptr<QStringList> codes, bool)
{
    co_return ErpCapabilitySet(*codes);
}

// The settlement form page over the local service, in a shown window. The controllers it makes are
// disposed and deleted after the window and its pages are gone.
struct SettlementPageWorld
{
    SettlementWorld service;
    std::shared_ptr<QStringList> codes;
    std::shared_ptr<SettlementFilePicks> picks = std::make_shared<SettlementFilePicks>();
    QTemporaryDir files;
    std::unique_ptr<QWidget> window;
    QList<QPointer<DesktopProjectSettlementController>> controllers;
    // The open dialogs' runs, kept until the world ends.
    std::vector<QCoro::Task<void>> dialogs;

    explicit SettlementPageWorld(QStringList tenant, SettlementRoutesSeed seed = settlementTestSeed(),
                                 QSize size = QSize(1400, 1000))
        : service(false, std::move(seed))
        , codes(std::make_shared<QStringList>(std::move(tenant)))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
    }

    ~SettlementPageWorld()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopProjectSettlementController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    DesktopProjectSettlementController *controller()
    {
        const std::shared_ptr<QStringList> held = codes;
        auto gateway = service.factory();
        auto *delegate = new ProjectSettlementController(
            false, gateway, [held](bool force) { return settlementCodes(held, force); });
        auto *made = new DesktopProjectSettlementController(delegate, [gateway](UploadResult entry) {
            return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
        });
        controllers.append(made);
        return made;
    }

    DesktopFileChooser chooser() const
    {
        std::shared_ptr<SettlementFilePicks> state = picks;
        return [state](DesktopFileChooserRequest) { return settlementFakeChoose(state); };
    }

    // A local file with some bytes, or one the picker finds too big.
    DesktopSystemFile file(const QString &name, qint64 size = 28) const
    {
        return DesktopSystemFile{settlementEvidenceFile(files, name), name, size};
    }

    DesktopProjectSettlementPageOptions options(DesktopProjectSettlementController *given = nullptr)
    {
        DesktopProjectSettlementPageOptions options;
        options.controller = given ? given : controller();
        options.fileChooser = chooser();
        return options;
    }

    static bool settled(DesktopProjectSettlementPage *page)
    {
        DesktopProjectSettlementController *controller = page->controller();
        return controller && !controller->isInitializing() && !controller->isLoadingProjects() &&
               !controller->isLoadingDetail() && !controller->isLoadingBonusRates() &&
               !controller->isLoadingAllocatedRates() && page->frame()->isShowingForm();
    }

    // A tab page shown in the window, loaded.
    DesktopProjectSettlementPage *openTab(DesktopProjectSettlementPageOptions options) const
    {
        auto *page = new DesktopProjectSettlementPage(std::move(options), window.get());
        page->resize(window->size());
        page->show();
        waitUntil([page] { return settled(page) || page->controller()->initializationError(); });
        return page;
    }

    // Opens the dialog of a new settlement over the controller and waits until its page has loaded;
    // the outcome tells how it closed. Null when no page loaded in time.
    DesktopProjectSettlementPage *openDialog(DesktopProjectSettlementController *given,
                                             std::shared_ptr<Outcome<bool>> outcome,
                                             std::function<bool()> canSubmit = {})
    {
        // A page of a dialog closed before may still wait for its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<DesktopProjectSettlementPage>> before;
        for (DesktopProjectSettlementPage *shown : window->findChildren<DesktopProjectSettlementPage *>()) {
            before.append(shown);
        }
        dialogs.push_back(
            recordOutcome(showDesktopProjectSettlementDialog(std::move(canSubmit), window.get(), given),
                          std::move(outcome)));
        DesktopProjectSettlementPage *opened = nullptr;
        const bool loaded = waitUntil([&] {
            for (DesktopProjectSettlementPage *shown :
                 window->findChildren<DesktopProjectSettlementPage *>()) {
                if (!before.contains(shown)) {
                    opened = shown;
                }
            }
            return opened && settled(opened);
        });
        return loaded ? opened : nullptr;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    DesktopFormField *field(const QString &part) const
    {
        return find<DesktopFormField>(QStringLiteral("project-settlement-") + part +
                                      QStringLiteral("-field"));
    }
    bool shows(const QString &part) const
    {
        DesktopFormField *found = field(part);
        return found && found->isVisibleTo(window.get());
    }
    QString readonlyText(const QString &part) const
    {
        auto *box = find<DesktopReadonlyInput>(QStringLiteral("project-settlement-") + part);
        return box ? box->value() : QStringLiteral("<none>");
    }

    // The open dialog named so, after closed ones are gone.
    template <typename T = DesktopModalDialog>
    T *dialog(const QString &name) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<T *>(name);
    }
    DesktopPickerDialog *picker(const QString &name) const { return dialog<DesktopPickerDialog>(name); }

    // Opens the project picker and taps the project.
    bool pickProject(DesktopProjectSettlementPage *page, const QString &projectId) const
    {
        page->openProjectPicker();
        DesktopPickerDialog *shown = nullptr;
        if (!waitUntil(
                [&] { return (shown = picker(QStringLiteral("settlement-project-picker"))) != nullptr; })) {
            qWarning("no project picker: %s", qPrintable(page->errorNotice().value_or(QStringLiteral("-"))));
            return false;
        }
        shown->tap(projectId);
        const bool picked = waitUntil([page, projectId] {
            return !page->isPicking() && page->selectedProject() &&
                   page->selectedProject()->projectId == projectId &&
                   page->controller()->selectedProjectDetail() && !page->controller()->isLoadingDetail();
        });
        if (!picked) {
            qWarning("project %s not picked: %s", qPrintable(projectId),
                     qPrintable(page->errorNotice().value_or(QStringLiteral("-"))));
        }
        return picked;
    }

    // Answers the confirmation with its confirm button, or its cancel.
    bool answerConfirmation(bool confirm) const
    {
        DesktopModalDialog *question = nullptr;
        if (!waitUntil([&] {
                return (question = dialog(QStringLiteral("project-settlement-confirm"))) != nullptr;
            })) {
            return false;
        }
        (confirm ? question->confirmButton() : question->cancelButton())->click();
        return true;
    }
};
