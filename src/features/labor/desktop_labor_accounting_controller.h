#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/labor/desktop_labor_accounting_records.h"
#include "features/labor/desktop_labor_accounting_validator.h"
#include "features/labor/labor_accounting_calculation.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_calculation_rule.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The current calculation rule of the tenant, where the domain has one.
using LaborCalculationRuleLoader = std::function<QCoro::Task<LaborCalculationRule>()>;

// What the page hands over to build a report from; every member has its empty value, so a caller
// names only what it sets. The report is built here, not in the root controller, which only loads
// and sends it: a field the form adds goes into these values, buildDraft and the page.
struct DesktopLaborDraftValues
{
    // The stored report being edited; none for a new one.
    std::optional<LaborReportSubmitBo> stored = {};
    DesktopLaborProject project = {};
    QDate workDate = {};
    DesktopLaborOption scene = {};
    QString remark = {};
    QList<DesktopLaborLine> lines = {};
};

// What the labour report form works with: the delegate's options as the form's records, the rule the
// lines are calculated with (the current one of a rule loader, or a stored report's snapshot), the
// live calculation and totals, the checks, the payload and its saves, whose results never throw.
// It owns its delegate and repeats each of its notifications.
class DesktopLaborAccountingController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLaborAccountingController)

public:
    // Without a delegate: one over the factory repository. Without a rule loader the form knows no
    // rule and calculates with the default shift lengths; `strictValidation` adds the av domain's checks.
    explicit DesktopLaborAccountingController(LaborAccountingController *delegate = nullptr,
                                              LaborCalculationRuleLoader loadCalculationRule = {},
                                              bool strictValidation = false, QObject *parent = nullptr);
    ~DesktopLaborAccountingController() override;

    LaborAccountingController *delegate() const { return m_delegate; }

    // The options in the delegate's order, made again whenever the delegate tells of a change.
    const QList<DesktopLaborOption> &scenes() const { return m_scenes; }
    const QList<DesktopLaborOption> &workTypes() const { return m_workTypes; }
    const QList<DesktopLaborOption> &employmentTypes() const { return m_employmentTypes; }
    const QList<DesktopLaborOption> &skillLevels() const { return m_skillLevels; }
    const QList<DesktopLaborProject> &projects() const { return m_projects; }
    // The delegate loads its options or the rule is loading.
    bool isLoading() const;
    // The rule's failure first, then the options'.
    std::optional<QString> optionsError() const;
    std::optional<QString> errorMessage() const;
    bool isSubmitting() const;
    bool strictValidation() const { return m_strictValidation; }
    const std::optional<LaborCalculationRule> &calculationRule() const { return m_calculationRule; }

    // The delegate's options; then, with a rule loader, a new form (not `forEdit`) whose options
    // loaded takes the current rule once: a rule known is not asked for again, not even when forced.
    // A failed rule load keeps the failure's text form as the options error.
    QCoro::Task<void> loadOptions(bool forEdit = false, bool force = false);
    // The stored report; its snapshot (none in the factory domain) becomes the rule.
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId);
    QCoro::Task<QList<DesktopLaborProject>> loadProjectPage(QString keyword, int pageSize);

    // A row's calculation under the current rule, else the default shift lengths.
    LaborAccountingCalculation calculationOf(const QString &normalShiftCount, const QString &overtimeHours,
                                             const QString &unitPrice) const;
    DesktopLaborCalculation calculate(const QString &normalShiftCount, const QString &overtimeHours,
                                      const QString &unitPrice) const;
    DesktopLaborTotals totals(const QList<DesktopLaborLine> &lines) const;
    // The form's checks, strict as this controller is.
    DesktopLaborAccountingValidation validate(const std::optional<DesktopLaborProject> &project,
                                              const std::optional<QDate> &workDate,
                                              const std::optional<DesktopLaborOption> &scene,
                                              const QList<DesktopLaborLine> &lines) const;
    // The stored report as the form shows it: its project among the options (else from its
    // snapshots), the scene and each line's choices by code (an unknown code as an option of its own),
    // the entries with two places where they read as numbers.
    DesktopLaborStoredForm storedForm(const LaborReportSubmitBo &report) const;

    // The report to send: the stored report's identity and states when one is edited, the current
    // rule, the project's snapshots, the work date as "yyyy-MM-dd 00:00:00", the trimmed remarks and
    // names, and each line's entries as its calculation gives them.
    DesktopLaborAccountingDraft buildDraft(const DesktopLaborDraftValues &values) const;

    // A failure result carries the submit state's message, else "提交用工核算失败".
    QCoro::Task<DesktopLaborSubmitResult> submit(DesktopLaborAccountingDraft draft);
    // A failure result carries the submit state's message, else "保存用工核算失败" (so also for a
    // save refused while one runs).
    QCoro::Task<DesktopLaborSubmitResult> update(DesktopLaborAccountingDraft draft);
    // As update, but the failure is thrown, as a resubmission's business save needs.
    QCoro::Task<void> updateForResubmit(DesktopLaborAccountingDraft draft);

    void dispose() override;

private:
    void delegateChanged();
    static QCoro::Task<void> loadRule(QPointer<DesktopLaborAccountingController> self,
                                      LaborCalculationRuleLoader loader);

    QPointer<LaborAccountingController> m_delegate;
    LaborCalculationRuleLoader m_loadCalculationRule;
    bool m_strictValidation = false;
    std::optional<LaborCalculationRule> m_calculationRule;
    // Its reply goes on to the calculation rule.
    DesktopLatestLoad<LaborCalculationRule> m_ruleLoad;
    QList<DesktopLaborOption> m_scenes;
    QList<DesktopLaborOption> m_workTypes;
    QList<DesktopLaborOption> m_employmentTypes;
    QList<DesktopLaborOption> m_skillLevels;
    QList<DesktopLaborProject> m_projects;
};
