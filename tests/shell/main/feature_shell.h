#pragma once

#include "shell/forms/desktop_form_resubmission.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include "shell/main/shell_page_world.h"
#include "support/test_support.h"

#include <QtCore/QStringList>

#include <functional>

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

    bool av;
    ShellPageWorld w;
    DesktopShellPage *page = nullptr;
};
