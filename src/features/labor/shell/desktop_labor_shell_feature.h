#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class DesktopFormDialogFlag;
class DesktopFormFeatureAccess;
class DesktopLaborAccountingController;
class DesktopShellState;
class QWidget;
struct DesktopDestinationPageRequest;
struct DesktopFormTabRights;
struct DesktopLaborAccountingPageOptions;

// The labour area's objects in one shell: the labour form controller whose options the labour list
// reads, the openers of the labour report form (the create dialog, one at a time; the edit tab of a
// stored report) and the completion of its tabs, new, edited or resubmitted. Each form tab and the
// dialog make a controller of their own.
class DesktopLaborShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborShellFeature)

public:
    static inline const QString laborAccountingCode = QStringLiteral("labor_accounting");
    static inline const QString dialogTitle = QStringLiteral("新增用工核算");
    static inline const QString editTabTitle = QStringLiteral("编辑用工核算");

    explicit DesktopLaborShellFeature(DesktopShellState &state);
    ~DesktopLaborShellFeature() override;

    // Registers the module and the page of the labour report form.
    static void registerModule();

    void dispose() override;

    // The shell's labour form controller: the list's scenes, choices and project options (never a
    // form tab's controller).
    DesktopLaborAccountingController *laborAccounting() const { return m_laborAccounting; }
    bool isDialogOpen() const;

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
    DesktopFormFeatureAccess access() const;
    bool allows(int action) const;
    DesktopFormTabRights formTabRights() const;
    // After a save: what shows the stored reports loads them again.
    void reloadReports();

    QPointer<DesktopShellState> m_state;
    DesktopLaborAccountingController *m_laborAccounting = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_dialog;
    bool m_disposed = false;
};
