#pragma once

#include "shell/forms/desktop_form_resubmission.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/shell_page_world.h"
#include "support/test_support.h"

#include <QtCore/QStringList>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

// The shell only compares a resubmission by identity; this one never runs.
class HeldResubmission final : public DesktopFormResubmission
{
public:
    QString businessId() const override { return QStringLiteral("88"); }
    bool isBusy() const override { return false; }
    std::optional<QString> failureMessage() const override { return std::nullopt; }
    QCoro::Task<bool> submit(Snapshot, RightCheck, SaveStep) override { co_return false; }
};

// A shown main screen of the domain whose menu grants `menu`, for a feature's shell tests: it opens
// navigation entries as tabs and finds the pages the tabs hold.
struct FeatureShell
{
    FeatureShell(bool inAv, const QStringList &permissions, const QStringList &menu)
        : av(inAv)
        , w(inAv ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory)
    {
        w.world.loadAll(w.scope, permissions, ShellPageWorld::capabilities(),
                        AccessWorld::menuGranting(menu));
        page = w.open();
    }

    void openTab(const QString &code)
    {
        w.state()->openNavigationEntry(w.entry(code));
        ShellPageWorld::settle();
    }
    template <typename T>
    T *pageAt(const QString &tabId) const
    {
        return pageOf<T>(page->host()->pageFor(tabId));
    }
    // What a destination is asked for the page of the tab now.
    DesktopDestinationPageRequest pageRequest(DesktopDestination destination, const QString &tabId) const
    {
        DesktopDestinationPageRequest request;
        request.state = w.state();
        request.destination = destination;
        request.entry = w.state()->workspace()->entryFor(tabId);
        return request;
    }

    // Lets a list's own loads end, runs the step and tells whether it started a reload.
    template <typename Loading>
    static bool stepReloads(Loading isLoading, const std::function<void()> &step)
    {
        if (!waitUntil([&isLoading] { return !isLoading(); })) {
            return false;
        }
        step();
        return isLoading();
    }
    template <typename List>
    static bool listReloads(List *list, const std::function<void()> &step)
    {
        return stepReloads([list] { return list->isLoading(); }, step);
    }

    // Runs the step and tells which tab is in front once the shell settled.
    QString activeAfter(const std::function<void()> &step) const
    {
        step();
        ShellPageWorld::settle();
        return w.state()->workspace()->activeId();
    }

    // Opens (or replaces) the resubmission tab of the entry with a resubmission of its own.
    std::shared_ptr<HeldResubmission> openResubmission(const DesktopNavigationEntry &entry)
    {
        auto resubmission = std::make_shared<HeldResubmission>();
        w.state()->openResubmissionTab(entry, resubmission);
        ShellPageWorld::settle();
        return resubmission;
    }

    // Opens the create form twice, as a double click does: one dialog shows and stays the only one,
    // and no tab opens. `dialogOpen` tells whether the feature holds its dialog open.
    void verifyOneCreateDialog(const std::function<void()> &open,
                               const std::function<bool()> &dialogOpen) const
    {
        open();
        open();
        QVERIFY(waitUntil([this] { return openDialogs(page) == 1; }));
        QVERIFY(dialogOpen());
        QTest::qWait(50);
        QCOMPARE(openDialogs(page), 1);
        QVERIFY(w.tabIds().isEmpty());
    }
    // Opens the create form without its right: nothing shows, no tab opens.
    void verifyNoCreateDialog(const std::function<void()> &open,
                              const std::function<bool()> &dialogOpen) const
    {
        open();
        QTest::qWait(50);
        QCOMPARE(openDialogs(page), 0);
        QVERIFY(!dialogOpen());
        QVERIFY(w.tabIds().isEmpty());
    }

    // Opens the edit tab of the record twice: one tab, in front, with its title, destination and record.
    void verifyOneEditTab(const std::function<void(const QString &recordId)> &openEdit,
                          const QString &recordId, const QString &tabId, const QString &title,
                          DesktopDestination destination) const
    {
        openEdit(recordId);
        openEdit(recordId);
        ShellPageWorld::settle();
        QCOMPARE(w.tabIds(), QStringList{tabId});
        QCOMPARE(w.state()->workspace()->activeEntry()->title(), title);
        QCOMPARE(w.router->destination(), destination);
        QCOMPARE(w.state()->editRecordId(tabId), std::optional<QString>(recordId));
    }

    // Opens a form tab by `openForm` behind the list (when `listOpen`) and `otherId`, moving to
    // `otherId` again when `switchedAway`; gives the tab to be in front once the form completed.
    QString openFormBehind(const QString &listId, const QString &otherId, bool listOpen, bool switchedAway,
                           const std::function<void()> &openForm)
    {
        if (listOpen) {
            openTab(listId);
        }
        openTab(otherId);
        openForm();
        ShellPageWorld::settle();
        if (switchedAway) {
            openTab(otherId);
        }
        return switchedAway ? otherId : (listOpen ? listId : DesktopTabIds::workbenchId());
    }
    // A completed form's tab is closed with its record, and `active` is in front.
    void verifyCompleted(const QString &tabId, const QString &active) const
    {
        QVERIFY(!w.tabIds().contains(tabId));
        QVERIFY(!w.state()->editRecordId(tabId));
        QCOMPARE(w.state()->workspace()->activeId(), active);
    }

    bool av;
    ShellPageWorld w;
    DesktopShellPage *page = nullptr;
};
