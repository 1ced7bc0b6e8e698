#pragma once

#include <QtCore/QString>

#include <functional>

// What the completion of a form needs of the shell. The shell implements it over its workspace
// tabs, its edit record ids, its resubmission seeds and its router.
class DesktopFormCompletionHost
{
public:
    virtual ~DesktopFormCompletionHost() = default;

    virtual bool isCurrent() const = 0;
    virtual bool isTabOpen(const QString &tabId) const = 0;
    virtual QString activeTabId() const = 0;
    virtual bool hasResubmitSeed(const QString &tabId) const = 0;
    // Finishes the resubmission of the tab and refreshes the approval inbox's current tab.
    virtual void finishResubmission(const QString &tabId) = 0;
    // Forgets the tab's edit record id and its global mark, then closes it.
    virtual void closeFormTab(const QString &tabId) = 0;
    // Activates the tab and lets the router show it.
    virtual void activateTab(const QString &tabId) = 0;
    virtual void openWorkbench() = 0;
};

// The row of one form kind: the list tab it returns to and how that list reloads. Later forms add
// rows; the algorithm stays.
struct DesktopFormCompletionRow
{
    // The feature code of the list tab ("project_establish", or a domain code).
    QString listFeatureCode;
    std::function<void()> reloadList;
    // The open list reloads before a resubmission finishes too (its row changes status).
    bool reloadsForResubmission = false;
};

// Completes the form of the given tab, the tab the form was opened in (captured when it opened,
// never the tab that happens to be active): a resubmission is finished (after the open list reloaded,
// for a row that asks so); otherwise the tab closes,
// the list reloads when its tab is open, and only when the form's tab was the active one does the
// list tab (or, without it, the workbench) come to the front.
void completeDesktopFormSubmission(DesktopFormCompletionHost &host, const QString &formTabId,
                                   const DesktopFormCompletionRow &row);

// The handle a form tab keeps from its opening: its completion acts on that tab alone.
class DesktopFormTabHandle final
{
public:
    DesktopFormTabHandle(DesktopFormCompletionHost *host, QString tabId, DesktopFormCompletionRow row);

    const QString &tabId() const { return m_tabId; }
    void complete() const;
    // As a callback for the form page's onSubmitted.
    std::function<void()> completion() const;

private:
    DesktopFormCompletionHost *m_host;
    QString m_tabId;
    DesktopFormCompletionRow m_row;
};

// The identity of an edit tab: the feature's prefix and the record id; opened without the catalog
// check, so it survives a loss of its feature's visibility.
struct DesktopFormEditTab
{
    QString id;
    QString title;
};
