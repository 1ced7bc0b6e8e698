/*
 * Hosts the labour report form in a shown window, either as a tab page or inside its dialog,
 * against the local labour routes. A test makes the world, opens a page with openTab or
 * openDialog, fills it with fillValid or single steps, and looks widgets up by object name under
 * the window. Controllers made here are recorded in one list, because the pages use them without
 * the world handing over ownership. The teardown order follows from that: window first,
 * controllers last.
 */
#pragma once

#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_repository.h"
#include "features/labor/pages/desktop_labor_accounting_dialog.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_text_input.h"

#include "labor_report_seed.h"
#include "support/api_fixture.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

// The labour report form over the factory repository of a signed-in client of the local labour
// routes, in a shown window. The controllers it makes go after the window and its pages.
struct LaborPageWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborReportRouteState> routes;
    std::unique_ptr<QWidget> window;
    // Guarded pointers turn null when a controller is deleted elsewhere, so the destructor does
    // not delete it twice.
    QList<QPointer<DesktopLaborAccountingController>> controllers;
    // Holds the tasks started by openDialog for as long as the world lives.
    std::vector<QCoro::Task<void>> dialogs;

    explicit LaborPageWorld(LaborReportRoutesSeed seed = smallLaborReportSeed(),
                            QSize size = QSize(1480, 900))
    {
        routes = installLaborReportRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        window = std::make_unique<QWidget>();
        window->resize(size);
        window->show();
    }

    ~LaborPageWorld()
    {
        window.reset();
        // Widgets released with deleteLater are still alive after the window is gone. Delivering
        // the deferred deletes now removes them before the controllers they may refer to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopLaborAccountingController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // Makes a new controller on each call, not a shared one. The world deletes it, so the caller
    // must not.
    DesktopLaborAccountingController *controller(bool strict = false)
    {
        auto *made = new DesktopLaborAccountingController(
            new LaborAccountingController(std::make_shared<LaborRepository>(*fixture.client)), {}, strict);
        controllers.append(made);
        return made;
    }

    DesktopLaborAccountingPageOptions options(DesktopLaborAccountingController *given = nullptr)
    {
        DesktopLaborAccountingPageOptions options;
        // Without a given controller a fresh one is made, which the world then owns.
        options.controller = given ? given : controller();
        return options;
    }

    // A tab page shown in the window, once its load ended.
    DesktopLaborAccountingPage *openTab(DesktopLaborAccountingPageOptions options) const
    {
        // The window is the parent and so deletes the page; callers hold a plain pointer. Unlike
        // openDialog, the page is returned whether or not the wait succeeded.
        auto *page = new DesktopLaborAccountingPage(std::move(options), window.get());
        page->resize(window->size());
        page->show();
        waitUntil([page] { return !page->isLoading(); });
        return page;
    }

    // Opens the dialog for a new report and waits until its page has loaded; the outcome tells how it
    // closed. Null when no page loaded in time.
    DesktopLaborAccountingPage *openDialog(DesktopLaborAccountingController *given,
                                           std::shared_ptr<Outcome<bool>> outcome,
                                           std::function<bool()> canSubmit = {})
    {
        // The task is stored rather than awaited, since it ends only when the dialog closes and
        // the test has to act before that.
        dialogs.push_back(recordOutcome(
            showDesktopLaborAccountingDialog(std::move(canSubmit), window.get(), given), std::move(outcome)));
        DesktopLaborAccountingPage *opened = nullptr;
        const bool loaded = waitUntil([&] {
            // Looked up again on every poll because the page may not exist yet. The search takes
            // the first form page under the window, so no tab page should be open beside the
            // dialog.
            opened = window->findChild<DesktopLaborAccountingPage *>();
            return opened && !opened->isLoading();
        });
        return loaded ? opened : nullptr;
    }

    DesktopModalDialog *discardQuestion() const
    {
        // A question already answered may still wait for its deferred delete; flushing first keeps
        // it from being found. Null means no question is open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<DesktopModalDialog *>(QStringLiteral("desktop-form-discard-dialog"));
    }

    template <typename T>
    T *find(const QString &name) const
    {
        // Searches the whole tree under the window; null when no widget has both the type and the
        // name.
        return window->findChild<T *>(name);
    }
    DesktopTextInput *cell(const QString &part, int key) const
    {
        // Part and key are joined into the object name: part "hours" with key 2 looks for
        // "labor-accounting-row-hours-2".
        return find<DesktopTextInput>(QStringLiteral("labor-accounting-row-%1-%2").arg(part).arg(key));
    }
    QString label(const QString &part, int key) const
    {
        auto *shown = find<QLabel>(QStringLiteral("labor-accounting-row-%1-%2").arg(part).arg(key));
        // The marker tells a missing label from one that is shown but empty.
        return shown ? shown->text() : QStringLiteral("<none>");
    }
    DesktopButton *primary() const
    {
        auto *bar = find<DesktopFormActionBar>(QStringLiteral("labor-accounting-action-bar"));
        // Null when no action bar exists, for instance before a page is opened.
        return bar ? bar->submitButton() : nullptr;
    }

    // Every text the page shows.
    static QStringList shownTexts(QWidget *page) { return ::shownTexts(page); }

    // Project 1001, today, "班组报工" and one line per given row of shifts, hours and price.
    static void fillValid(DesktopLaborAccountingPage *page,
                          const QList<QStringList> &quantities = {{"3", "2.5", "150"}})
    {
        DesktopLaborAccountingController *form = page->controller();
        // Taking front and back needs loaded, non-empty options, so call this after the page's
        // load has ended.
        page->chooseProject(form->projects().front());
        page->chooseWorkDate(QDate(2026, 12, 3));
        page->chooseScene(form->scenes().back());
        for (int row = 0; row < quantities.size(); ++row) {
            // Rows the page already has are reused and missing ones added; rows beyond the given
            // quantities stay as they are.
            if (row >= page->rows().size()) {
                page->addRow();
            }
            page->setRowName(row, QStringLiteral("人员 %1").arg(row + 1));
            page->chooseRowWorkType(row, form->workTypes().front());
            page->chooseRowEmploymentType(row, form->employmentTypes().front());
            page->chooseRowSkillLevel(row, form->skillLevels().back());
            // The three texts of a quantity are normal shifts, overtime hours and unit price, in
            // that order. The default 3, 2.5 and 150 equals the figures of stored report 42.
            page->setRowNormalShifts(row, quantities.at(row).at(0));
            page->setRowOvertimeHours(row, quantities.at(row).at(1));
            page->setRowUnitPrice(row, quantities.at(row).at(2));
        }
    }
};
