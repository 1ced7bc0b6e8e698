/*
 * Stands between the labour form and the root controller it owns. Changes of the delegate rebuild
 * the option lists here, and a calculation rule comes either from the loader or from a stored
 * report. An edit runs loadOptions, loadForEdit and storedForm, in that order, so that stored
 * codes find their options; the form's values then go through validate and buildDraft to a save.
 * The rule is the state they share: row calculations, totals and the draft read the same
 * m_calculationRule. Much of this is coroutines, which hold QPointers because either controller
 * may be gone when a reply arrives.
 */
#include "features/labor/desktop_labor_accounting_controller.h"

#include "core/errors.h"
#include "core/forms/shown_records.h"

#include <algorithm>

namespace {

// The delegate's records as the page's, in their order.
QList<DesktopLaborOption> optionsOf(const QList<DictItemVo> &items)
{
    return shownAs(items, &DesktopLaborOption::fromDict);
}

QList<DesktopLaborProject> projectsOf(const QList<LaborProjectOptionVo> &options)
{
    return shownAs(options, &DesktopLaborProject::fromOption);
}

} // namespace

DesktopLaborAccountingController::DesktopLaborAccountingController(
    LaborAccountingController *delegate, LaborCalculationRuleLoader loadCalculationRule,
    bool strictValidation, QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new LaborAccountingController())
    , m_loadCalculationRule(std::move(loadCalculationRule))
    , m_strictValidation(strictValidation)
{
    // Parenting makes the delegate's life end with this controller's, also for a delegate passed
    // in from outside, so the caller must not delete it as its own.
    m_delegate->setParent(this);
    connect(m_delegate.data(), &ChangeNotifier::changed, this, [this] { delegateChanged(); });
    // A delegate passed in may already hold options that it will not announce again, so they are
    // taken over at once.
    delegateChanged();
}

DesktopLaborAccountingController::~DesktopLaborAccountingController() = default;

void DesktopLaborAccountingController::delegateChanged()
{
    // A disposed controller must neither rebuild its lists nor notify, and the QPointer is null
    // once the delegate has been destroyed.
    if (isDisposed() || !m_delegate) {
        return;
    }
    // All five lists are replaced before the one notification, so a listener never sees new scenes
    // beside old projects.
    m_scenes = optionsOf(m_delegate->scenes());
    m_workTypes = optionsOf(m_delegate->workTypes());
    m_employmentTypes = optionsOf(m_delegate->employmentTypes());
    m_skillLevels = optionsOf(m_delegate->skillLevels());
    m_projects = projectsOf(m_delegate->projects());
    notifyListeners();
}

bool DesktopLaborAccountingController::isLoading() const
{
    return m_ruleLoad.isLoading() || (m_delegate && m_delegate->isLoading());
}

std::optional<QString> DesktopLaborAccountingController::optionsError() const
{
    if (m_ruleLoad.error()) {
        return m_ruleLoad.error();
    }
    return m_delegate ? m_delegate->optionsError() : std::nullopt;
}

std::optional<QString> DesktopLaborAccountingController::errorMessage() const
{
    return m_delegate ? m_delegate->errorMessage() : std::nullopt;
}

bool DesktopLaborAccountingController::isSubmitting() const
{
    return m_delegate && m_delegate->isFormSubmitting();
}

QCoro::Task<void> DesktopLaborAccountingController::loadOptions(bool forEdit, bool force)
{
    const QPointer<DesktopLaborAccountingController> self(this);
    const QPointer<LaborAccountingController> delegate = m_delegate;
    if (!delegate || isDisposed()) {
        co_return;
    }
    co_await delegate->loadOptions(force);
    // The order of the tests matters: isDisposed() reads this object, which exists for sure only
    // once self has been found non-null.
    if (!self || isDisposed() || !delegate) {
        co_return;
    }
    // An edit skips the rule because its report brings a snapshot. Failed options skip it too;
    // since no rule is held then, a later loadOptions that succeeds still asks for it.
    if (m_loadCalculationRule && !forEdit && !m_calculationRule && !delegate->optionsError()) {
        co_await loadRule(self, m_loadCalculationRule);
    }
}

// Static, with the pointer and the loader passed by value, so nothing after the suspension depends
// on an implicit this.
QCoro::Task<void> DesktopLaborAccountingController::loadRule(QPointer<DesktopLaborAccountingController> self,
                                                             LaborCalculationRuleLoader loader)
{
    // The stamp ties the reply to this start of the load, and the notification that follows lets
    // listeners read isLoading() again before the request runs.
    const quint64 stamp = self->m_ruleLoad.start();
    self->notifyListeners();
    QCoro::Task<bool> read = self->m_ruleLoad.await(self.data(), stamp, [loader] { return loader(); });
    // On false the coroutine ends without touching self again, so neither the rule nor the
    // listeners are reached.
    if (!co_await std::move(read)) {
        co_return;
    }
    // With no reply to take, the rule held stays as it was. The notification comes in both cases,
    // because listeners also have to read the loading state and the error again.
    if (std::optional<LaborCalculationRule> rule = self->m_ruleLoad.take()) {
        self->m_calculationRule = std::move(rule);
    }
    self->notifyListeners();
}

QCoro::Task<LaborReportSubmitBo> DesktopLaborAccountingController::loadForEdit(QString reportId)
{
    const QPointer<DesktopLaborAccountingController> self(this);
    const QPointer<LaborAccountingController> delegate = m_delegate;
    if (!delegate) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    LaborReportSubmitBo report = co_await delegate->loadForEdit(std::move(reportId));
    // The report is returned even when this controller has gone meanwhile; just the members are
    // left alone then. The assignment also replaces a rule by none when the report has no
    // snapshot, which puts calculationOf back on the default shift lengths. A load that throws
    // never gets here and leaves the rule unchanged.
    if (self) {
        m_calculationRule = report.calculationRule;
        notifyListeners();
    }
    co_return report;
}

QCoro::Task<QList<DesktopLaborProject>> DesktopLaborAccountingController::loadProjectPage(QString keyword,
                                                                                          int pageSize)
{
    const QPointer<LaborAccountingController> delegate = m_delegate;
    if (!delegate) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    const QList<LaborProjectOptionVo> options =
        co_await delegate->loadProjectPage(std::move(keyword), pageSize);
    // The page goes straight to the caller and is not put into m_projects, so a project found
    // through it is not thereby among those storedForm searches.
    co_return projectsOf(options);
}

LaborAccountingCalculation DesktopLaborAccountingController::calculationOf(const QString &normalShiftCount,
                                                                           const QString &overtimeHours,
                                                                           const QString &unitPrice) const
{
    // Both shift lengths come from the same source, the rule or the defaults, so a line is never
    // calculated with a mixture of the two.
    const int normalMinutes = m_calculationRule ? m_calculationRule->normalShiftMinutes
                                                : LaborAccountingCalculation::defaultNormalShiftMinutes;
    const int overtimeMinutes = m_calculationRule ? m_calculationRule->overtimeShiftMinutes
                                                  : LaborAccountingCalculation::defaultOvertimeShiftMinutes;
    // Counts, hours and price are texts and the two lengths are ints, so a swapped pair would
    // still compile; each length follows the entry it belongs to.
    return LaborAccountingCalculation::fromInput(normalShiftCount, normalMinutes, overtimeHours,
                                                 overtimeMinutes, unitPrice);
}

DesktopLaborCalculation DesktopLaborAccountingController::calculate(const QString &normalShiftCount,
                                                                    const QString &overtimeHours,
                                                                    const QString &unitPrice) const
{
    const LaborAccountingCalculation line = calculationOf(normalShiftCount, overtimeHours, unitPrice);
    return {line.overtimeShiftCountText(), line.amountText(), line.hasPositiveUnitPrice()};
}

DesktopLaborTotals DesktopLaborAccountingController::totals(const QList<DesktopLaborLine> &lines) const
{
    // The lines are calculated again from their entries and the calculations summed, rather than
    // the amount texts shown in the rows, so the total follows the current rule just as the rows
    // do.
    QList<LaborAccountingCalculation> calculations;
    calculations.reserve(lines.size());
    for (const DesktopLaborLine &line : lines) {
        calculations.append(calculationOf(line.normalShiftCount, line.overtimeHours, line.unitPrice));
    }
    return {LaborAccountingTotals::sum(calculations).amountText()};
}

DesktopLaborAccountingValidation DesktopLaborAccountingController::validate(
    const std::optional<DesktopLaborProject> &project, const std::optional<QDate> &workDate,
    const std::optional<DesktopLaborOption> &scene, const QList<DesktopLaborLine> &lines) const
{
    return validateDesktopLaborAccounting(project, workDate, scene, lines, m_strictValidation);
}

DesktopLaborStoredForm DesktopLaborAccountingController::storedForm(const LaborReportSubmitBo &report) const
{
    DesktopLaborStoredForm form;
    const QList<DesktopLaborProject> offered = projects();
    // The search covers the options loaded so far. A report's project that is not among them, for
    // example because it lies beyond the loaded page, is rebuilt from the report's own fields.
    const auto known = std::find_if(offered.begin(), offered.end(), [&report](const DesktopLaborProject &p) {
        return p.projectId == report.projectId;
    });
    form.project = known != offered.end() ? *known : DesktopLaborProject::fromReport(report);
    form.scene = DesktopLaborOption::ofCode(scenes(), report.sceneType);
    form.workDate = desktopLaborWorkDate(report.reportDate);
    form.remark = report.remark;
    const QList<DesktopLaborOption> works = workTypes();
    const QList<DesktopLaborOption> employments = employmentTypes();
    const QList<DesktopLaborOption> skills = skillLevels();
    for (const LaborReportItemBo &item : report.items) {
        DesktopLaborFormRow row;
        // A line without an id gets an empty text here, and buildDraft turns an empty text back
        // into no id, so the difference between stored and new lines survives the form.
        row.itemId = item.itemId.value_or(QString());
        row.userId = item.userId;
        row.userName = item.userName;
        row.workType = DesktopLaborOption::ofCode(works, item.workType);
        row.employmentType = DesktopLaborOption::ofCode(employments, item.employmentType);
        row.skillLevel = DesktopLaborOption::ofCode(skills, item.skillLevel);
        row.normalShiftCount = LaborAccountingCalculation::normalizedStoredEntry(item.normalShiftCount);
        row.overtimeHours = LaborAccountingCalculation::normalizedStoredEntry(item.overtimeHours);
        // The row has a single price, the normal one. The stored overtime price is not shown;
        // buildDraft derives it again through the calculation.
        row.unitPrice = LaborAccountingCalculation::normalizedStoredEntry(item.normalUnitPrice);
        row.remark = item.remark;
        form.rows.append(row);
    }
    // A report without lines still yields one blank row, so the form has something to fill in.
    if (form.rows.isEmpty()) {
        form.rows.append(DesktopLaborFormRow());
    }
    return form;
}

// Nothing is checked here, so validate has to come first.
DesktopLaborAccountingDraft
DesktopLaborAccountingController::buildDraft(const DesktopLaborDraftValues &values) const
{
    const std::optional<LaborReportSubmitBo> &stored = values.stored;
    const DesktopLaborProject &project = values.project;
    LaborReportSubmitBo report;
    // Only the identity and the states come from the stored report; its other fields are not
    // merged in, so whatever the form does not hand over is missing from the draft. A new report
    // leaves these four at their defaults.
    if (stored) {
        report.reportId = stored->reportId;
        report.billNo = stored->billNo;
        report.status = stored->status;
        report.approveStatus = stored->approveStatus;
    }
    // calculationOf uses this same rule for the lines below, so the report goes out with the rule
    // its figures were made with, or with none where the defaults were used.
    report.calculationRule = m_calculationRule;
    report.projectId = project.projectId;
    report.projectNo = project.projectNo;
    report.projectNameSnapshot = project.projectName;
    report.clientNameSnapshot = project.clientName;
    report.clientPrincipalSnapshot = project.clientPrincipal;
    report.projectManagerId = project.projectManagerId;
    report.projectManagerNameSnapshot = project.projectManagerName;
    // The date must be valid: QDate::toString gives an empty text for an invalid one, which would
    // leave " 00:00:00" alone.
    report.reportDate = values.workDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    report.sceneType = values.scene.value;
    report.remark = values.remark.trimmed();
    for (const DesktopLaborLine &line : values.lines) {
        // The entries are written from the calculation, not from the raw texts, so counts, hours,
        // price and the derived overtime values of a line agree with each other.
        const LaborAccountingCalculation calculation =
            calculationOf(line.normalShiftCount, line.overtimeHours, line.unitPrice);
        LaborReportItemBo item;
        if (!line.itemId.isEmpty()) {
            item.itemId = line.itemId;
        }
        item.userId = line.userId;
        item.userName = line.userName.trimmed();
        item.workType = line.workType;
        item.employmentType = line.employmentType;
        item.skillLevel = line.skillLevel;
        item.normalShiftCount = calculation.normalShiftCountText();
        item.normalUnitPrice = calculation.unitPriceText();
        item.overtimeHours = calculation.overtimeHoursText();
        item.overtimeShiftCount = calculation.overtimeShiftCountJson();
        item.overtimeUnitPrice = calculation.overtimeUnitPriceJson();
        item.remark = line.remark.trimmed();
        report.items.append(item);
    }
    return {report};
}

QCoro::Task<DesktopLaborSubmitResult>
DesktopLaborAccountingController::submit(DesktopLaborAccountingDraft draft)
{
    const QPointer<LaborAccountingController> delegate = m_delegate;
    const QString fallback = QStringLiteral("提交用工核算失败");
    if (!delegate) {
        co_return DesktopLaborSubmitResult{false, fallback};
    }
    // No member is touched after this await, so the local QPointer to the delegate is enough and
    // the result can be made even when this controller has gone.
    const bool saved = co_await delegate->submit(std::move(draft.report));
    if (saved) {
        co_return DesktopLaborSubmitResult{true, QString()};
    }
    // The fallback text covers two cases: the delegate was destroyed during the save, or it holds
    // no message of its own.
    co_return DesktopLaborSubmitResult{false,
                                       delegate ? delegate->errorMessage().value_or(fallback) : fallback};
}

QCoro::Task<DesktopLaborSubmitResult>
DesktopLaborAccountingController::update(DesktopLaborAccountingDraft draft)
{
    const QPointer<LaborAccountingController> delegate = m_delegate;
    const QString fallback = QStringLiteral("保存用工核算失败");
    if (!delegate) {
        co_return DesktopLaborSubmitResult{false, fallback};
    }
    bool failed = false;
    // Unlike submit, the delegate's update tells of a failure by throwing. The exception is
    // swallowed here and the text for the user read from errorMessage(), so a caller who needs the
    // exception itself takes updateForResubmit.
    try {
        co_await delegate->update(std::move(draft.report));
    } catch (...) {
        failed = true;
    }
    if (!failed) {
        co_return DesktopLaborSubmitResult{true, QString()};
    }
    co_return DesktopLaborSubmitResult{false,
                                       delegate ? delegate->errorMessage().value_or(fallback) : fallback};
}

QCoro::Task<void> DesktopLaborAccountingController::updateForResubmit(DesktopLaborAccountingDraft draft)
{
    const QPointer<LaborAccountingController> delegate = m_delegate;
    if (!delegate) {
        throw StateError(QStringLiteral("页面已关闭"));
    }
    // No catch here: the delegate's exception passes to the caller, who must not go on with the
    // resubmission as though the save had succeeded.
    co_await delegate->update(std::move(draft.report));
}

void DesktopLaborAccountingController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // The base is disposed before the delegate is released, so a change the delegate still
    // announces stops at the isDisposed() guard in delegateChanged. The guard above makes a second
    // call harmless.
    ChangeNotifier::dispose();
    releaseChangeNotifier(this, m_delegate.data());
}
