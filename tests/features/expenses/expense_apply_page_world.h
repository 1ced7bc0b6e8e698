/*
 * Hosts the expense application page in a real window, either as a tab inside the host or as a
 * dialog over the window, and waits until it is ready for input. Controllers made here are
 * remembered so that the destructor can remove those still alive after the window is gone. The
 * base world supplies the service and client and, being a base, is built before and destroyed
 * after everything here. Lookups and typing start from the window, so they reach tabs and dialogs
 * alike.
 */
#pragma once

#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/expenses/expense_apply_controller.h"
#include "features/expenses/expense_apply_repository.h"
#include "features/expenses/pages/desktop_expense_apply_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include "features/expenses/expense_apply_world.h"
#include "support/fake_form_resubmission.h"
#include "support/form_page_actions.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

// The expense application page over the factory routes of the local service, inside a host with an edit
// scope that counts its marks; the profile is the local service's ("演示管理员").
struct ExpenseApplyPageWorld : ExpenseApplyWorld
{
    std::unique_ptr<QWidget> window;
    QWidget *host = nullptr;
    int changes = 0;
    int saves = 0;
    // Guarded pointers, because a controller may be deleted elsewhere before the world ends; its
    // entry then reads as null and is skipped in the destructor.
    QList<QPointer<DesktopExpenseApplyController>> controllers;
    std::vector<QCoro::Task<void>> dialogs;

    explicit ExpenseApplyPageWorld(ExpenseApplyRoutesSeed seed = sample(), QSize size = QSize(1180, 1000))
        : ExpenseApplyWorld(std::move(seed))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        auto *hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        // The first two callbacks feed the counters that tests read; the third ignores its flag.
        new DesktopWorkspaceEditScope(
            host, [this] { ++changes; }, [this] { ++saves; }, [](bool) {});
        window->show();
    }

    ~ExpenseApplyPageWorld()
    {
        // The order matters: pages go first, while their controllers still exist, then objects
        // waiting in deleteLater() are flushed, and only controllers that survived both are
        // disposed and deleted. Deleting a controller earlier would leave a page with a dangling
        // pointer, and skipping the flush could delete one twice.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopExpenseApplyController> &made : std::as_const(controllers)) {
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    DesktopExpenseApplyController *controller(bool invoiceRequired = true)
    {
        auto repository = std::make_shared<ExpenseApplyRepository>(*fixture.client);
        auto *made =
            new DesktopExpenseApplyController(new ExpenseApplyController(repository), invoiceRequired);
        // Made without a parent, so this list is what guarantees its removal.
        controllers.append(made);
        return made;
    }

    DesktopExpenseApplyPageOptions options(DesktopExpenseApplyController *given = nullptr)
    {
        DesktopExpenseApplyPageOptions made;
        made.controller = given ? given : controller();
        return made;
    }

    DesktopExpenseApplyPage *openTab(DesktopExpenseApplyPageOptions given) const
    {
        auto *page = new DesktopExpenseApplyPage(std::move(given), host);
        host->layout()->addWidget(page);
        page->show();
        // First the page has to be open with its frame idle, then the profile has to be in. The
        // page is returned even if a wait runs out, so a test that depends on readiness should
        // check it.
        waitUntil([page] { return page->isOpened() && !page->frame()->isBusy(); });
        waitUntil([page] { return page->controller() && !page->controller()->isLoadingProfile(); });
        return page;
    }

    DesktopExpenseApplyPage *openDialog(DesktopExpenseApplyController *given,
                                        std::shared_ptr<Outcome<bool>> outcome,
                                        std::function<bool()> canSubmit = {})
    {
        // Pages of a dialog closed earlier may still await deletion; flushing them keeps them out
        // of the list of known pages.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<DesktopExpenseApplyPage>> before;
        for (DesktopExpenseApplyPage *shown : window->findChildren<DesktopExpenseApplyPage *>()) {
            before.append(shown);
        }
        // The task is kept in the world while the dialog is open, and its result arrives in the
        // caller's outcome.
        dialogs.push_back(recordOutcome(
            showDesktopExpenseApplyDialog(std::move(canSubmit), window.get(), given), std::move(outcome)));
        DesktopExpenseApplyPage *opened = nullptr;
        const bool loaded = waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (DesktopExpenseApplyPage *shown : window->findChildren<DesktopExpenseApplyPage *>()) {
                // The new page is the one not seen before: with one tab open, the search finds two
                // pages and picks the second. A known page deleted meanwhile turns null in the
                // list, so a new page at the same address is not mistaken for it.
                if (!before.contains(shown)) {
                    opened = shown;
                }
            }
            return opened && opened->isOpened() && !opened->controller()->isLoadingProfile();
        });
        // Null when no new page became ready in time.
        return loaded ? opened : nullptr;
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    void type(const QString &inputName, const QString &text) const
    {
        typeIntoInput(*window, inputName, text);
    }
    DesktopModalDialog *discardQuestion() const { return formDiscardQuestion(*window); }

    static DesktopExpenseProject project1006()
    {
        return {"1006",  "松江大学城食堂翻新", "XM1006", "上海松江教育后勤有限公司", "孙丽华", "1106",
                "朱红梅"};
    }
    static DesktopExpenseOption option(const QString &value, const QString &label) { return {value, label}; }

    // A project chosen and its loan waited for.
    static void chooseProject(DesktopExpenseApplyPage *page,
                              const DesktopExpenseProject &project = project1006())
    {
        page->chooseProject(project);
        // On a timeout QVERIFY leaves only this helper; the failure is recorded, but the calling
        // test runs on.
        QVERIFY(waitUntil([page] { return !page->controller()->isLoadingLoan(); }));
    }
};
