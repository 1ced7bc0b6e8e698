#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class DesktopCostEntryTypeController;
class DesktopFormDialogFlag;
class DesktopProjectCostEntryController;
class DesktopProjectCostEntryListController;
struct DesktopProjectCostEntryListPageInputs;
struct DesktopProjectCostEntryListRow;
struct DesktopProjectCostEntryPageOptions;
struct DesktopCostEntryTypePageInputs;
struct DesktopDestinationPageRequest;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;

// The cost entry area's objects in one shell: the cost entry list with its page context, the cost
// entry types with theirs, the openers of the cost entry form (a tab in the factory domain, one
// dialog at a time for a new av entry) and its completion.
class DesktopCostEntriesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopCostEntriesShellFeature)

public:
    static inline const QString costEntryCode = QStringLiteral("project_cost_entry");
    static inline const QString costEntryTypeCode = QStringLiteral("base_cost_entry_type");
    static inline const QString newFormTabId = QStringLiteral("project_cost_entry_form");

    explicit DesktopCostEntriesShellFeature(DesktopShellState &state);

    // Registers the module and the pages of the list, the form and the cost entry types.
    static void registerModule();

    void accessChanged() override;

    DesktopProjectCostEntryListController *costEntryList() const { return m_costEntryList; }
    DesktopWorkspaceContextController *costEntryListContext() const { return m_costEntryListContext; }
    DesktopCostEntryTypeController *costEntryTypes() const { return m_costEntryTypes; }
    DesktopWorkspaceContextController *costEntryTypeContext() const { return m_costEntryTypeContext; }
    bool isAvDialogOpen() const;

    // What the list page is given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    DesktopProjectCostEntryListPageInputs listPageInputs(QWidget *anchor) const;
    // What the form page of the request's tab is given: its submit check is bound to the tab, its
    // seed or edited record as they are now.
    DesktopProjectCostEntryPageOptions formPageOptions(const DesktopDestinationPageRequest &request) const;

    // The list's create action: the form tab in the factory domain, the av dialog otherwise.
    void openProjectCostEntryForm(QWidget *context);
    // The list's edit action: the entry's edit tab ("av_" ahead in the av domain).
    void openProjectCostEntryEdit(const QString &costEntryId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeProjectCostEntrySubmission(const QString &formTabId);
    QCoro::Task<bool> runAvCostEntryDialog(QWidget *context);

    // The av form controllers: a new entry (create and edit rights live), or an edit tab's (no create
    // right, the given edit check).
    DesktopProjectCostEntryController *createAvCostEntryController() const;
    DesktopProjectCostEntryController *createAvCostEntryEditController(std::function<bool()> canEdit) const;

    // What the cost entry types page is given: the flags as they are now, with their live checks.
    DesktopCostEntryTypePageInputs typePageInputs() const;

private:
    DesktopProjectCostEntryController *createAvController(std::function<bool()> canCreate,
                                                          std::function<bool()> canEdit) const;

    DesktopProjectCostEntryListController *m_costEntryList = nullptr;
    DesktopWorkspaceContextController *m_costEntryListContext = nullptr;
    DesktopCostEntryTypeController *m_costEntryTypes = nullptr;
    DesktopWorkspaceContextController *m_costEntryTypeContext = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_avDialog;
};
