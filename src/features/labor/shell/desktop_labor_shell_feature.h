#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class AvLaborAccountingRepositories;
class DesktopFormDialogFlag;
class DesktopLaborAccountingController;
class DesktopLaborAccountingListController;
class DesktopWorkspaceContextController;
class DesktopShellState;
class QWidget;
struct DesktopDestinationPageRequest;
struct DesktopLaborAccountingListPageInputs;
struct DesktopLaborAccountingPageOptions;

// The labour area's objects in one shell: the av labour adapters (av shell only), the labour accounting
// list with its page context, the labour form controller whose options the labour list reads (over the
// av options in an av shell), the openers of the labour report form (the create dialog, one at a time; the
// edit tab of a stored report) and the completion of its tabs, new, edited or resubmitted. Each form tab and
// the dialog make a controller of their own.
class DesktopLaborShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborShellFeature)

public:
    static inline const QString laborAccountingCode = QStringLiteral("labor_accounting");
    static inline const QString avLaborAccountingCode = QStringLiteral("av_labor_accounting");
    static inline const QString laborRuleCode = QStringLiteral("base_labor_calculation_rule");
    static inline const QString dialogTitle = QStringLiteral("新增用工核算");
    static inline const QString editTabTitle = QStringLiteral("编辑用工核算");

    explicit DesktopLaborShellFeature(DesktopShellState &state);

    // Registers the module, the pages of the labour report form and of the labour accounting list, and
    // the calculation rule editor.
    static void registerModule();

    // The shell's labour form controller: the list's scenes, choices and project options (never a
    // form tab's controller).
    DesktopLaborAccountingController *laborAccounting() const { return m_laborAccounting; }
    bool isDialogOpen() const;
    DesktopLaborAccountingListController *list() const { return m_list; }
    // The av labour adapters; none in a factory shell.
    AvLaborAccountingRepositories *avLabor() const { return m_avLabor.get(); }

    // What the list page is given now; its openers open over `anchor`.
    DesktopLaborAccountingListPageInputs listPageInputs(QWidget *anchor) const;
    // A form controller of the av labour form under the live create and edit rights of
    // "av_labor_accounting", with the tenant's current rule and the stricter checks; none in a factory
    // shell.
    DesktopLaborAccountingController *newAvLaborFormController() const;

    // What the form page of the request's tab is given: its own controller, the submit check bound to
    // the tab, its resubmission or edited report as they are now.
    DesktopLaborAccountingPageOptions formPageOptions(const DesktopDestinationPageRequest &request) const;

    // The list's "新增": the create dialog over `context` (factory domain); true once a report was
    // submitted. Refused while the shell is not current, without the create right or while the dialog
    // is open already.
    QCoro::Task<bool> openLaborAccountingForm(QWidget *context);
    // The list's edit of a stored report: its edit tab.
    void openLaborAccountingEdit(const QString &reportId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeLaborAccountingSubmission(const QString &formTabId);

private:
    // A form controller of its own for a tab or the dialog, in the shell's domain.
    DesktopLaborAccountingController *newFormController() const;

    std::unique_ptr<AvLaborAccountingRepositories> m_avLabor;
    DesktopLaborAccountingListController *m_list = nullptr;
    DesktopWorkspaceContextController *m_listContext = nullptr;
    DesktopLaborAccountingController *m_laborAccounting = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_dialog;
};
