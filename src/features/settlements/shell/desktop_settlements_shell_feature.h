#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

class DesktopProjectSettlementController;
class DesktopProjectSettlementListController;
struct DesktopProjectSettlementListPageInputs;
struct DesktopProjectSettlementPageOptions;
class DesktopRatioController;
struct DesktopRatioPageInputs;
struct DesktopDestinationPageRequest;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;

// The project settlements' objects in one shell: the settlement list with its page context, the ratio
// parameters (factory routes in either domain) with theirs, the form's openers (one create dialog at a time,
// edit tabs), the form tabs' options and their completion, and the av form controllers, each over a form
// transport of its own with the av tenant's settlement rules and uploads through that transport. Every
// factory tab makes its own controller.
class DesktopSettlementsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSettlementsShellFeature)

public:
    static inline const QString settlementCode = QStringLiteral("project_settlement");
    static inline const QString editTabPrefix = QStringLiteral("project_settlement_edit:");
    static inline const QString ratioCode = QStringLiteral("base_ratio");

    explicit DesktopSettlementsShellFeature(DesktopShellState &state);

    // Registers the module and the destination pages.
    static void registerModule();

    DesktopProjectSettlementListController *settlementList() const { return m_settlementList; }
    DesktopWorkspaceContextController *settlementListContext() const { return m_settlementListContext; }
    bool isSettlementDialogOpen() const { return isDialogOpen(); }
    DesktopRatioController *ratios() const { return m_ratios; }
    DesktopWorkspaceContextController *ratioContext() const { return m_ratioContext; }

    // What the list page is given now: the rights and the column policy are read at each call;
    // `anchor` is the widget the dialogs open over.
    DesktopProjectSettlementListPageInputs listPageInputs(QWidget *anchor) const;
    // What the ratio page is given now, with the live rights of "base_ratio".
    DesktopRatioPageInputs ratioPageInputs() const;

    // What the form page of the request's tab is given: its submit check bound to the tab, its seed or
    // edited record as they are now; an av tab's controller made when the page asks.
    DesktopProjectSettlementPageOptions formPageOptions(const DesktopDestinationPageRequest &request) const;

    // The list's create action: the create dialog, one at a time, in either domain.
    void openProjectSettlementForm(QWidget *context);
    QCoro::Task<bool> runSettlementCreateDialog(QWidget *context);
    // The list's edit action: the settlement's edit tab (no domain prefix), under the edit right.
    void openProjectSettlementEdit(const QString &settlementId);
    // Completes the form of the given tab (the tab the form was opened in): the list reloads.
    void completeProjectSettlementSubmission(const QString &formTabId);

    // A new settlement's av controller under `canCreate` as its create right; none outside an av
    // shell. The caller owns and disposes it.
    DesktopProjectSettlementController *createAvSettlementController(std::function<bool()> canCreate) const;
    // An edit's av controller: no create right, the edit right the shell's current answer for the
    // settlement's edit action.
    DesktopProjectSettlementController *createAvSettlementEditController() const;

private:
    DesktopProjectSettlementController *createAvController(std::function<bool()> check, bool editing) const;

    DesktopProjectSettlementListController *m_settlementList = nullptr;
    DesktopWorkspaceContextController *m_settlementListContext = nullptr;
    DesktopRatioController *m_ratios = nullptr;
    DesktopWorkspaceContextController *m_ratioContext = nullptr;
};
