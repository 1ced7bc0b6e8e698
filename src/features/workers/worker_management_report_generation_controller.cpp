/*
 * Takes selected attendance records through a labor report's preview and submission, and loads the
 * option lists that go with it. loadPreview checks the selection, then stores the report and the
 * record ids it was made from; submit needs both and sends those ids with the edited report. When
 * a submission fails in a way that leaves its result open, the records are reloaded and compared
 * with the stored ids to decide what happened. The submit status acts as the gate between these
 * steps, and a new preview sets it back to idle. Coroutines hold the controller weakly and check
 * it after waiting.
 */
#include "features/workers/worker_management_report_generation_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/text_values.h"
#include "features/workers/worker_management_repository.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

using Status = WorkerManagementReportSubmitStatus;
using Outcome = WorkerManagementReportSubmitOutcome;

// Gives messages made on this side the business type, with no cause attached, so they are shown
// through the same error state as the service's failures.
AppError businessError(const QString &message)
{
    return AppError{AppErrorType::business, message, std::nullopt, std::nullopt, nullptr};
}

bool hasText(const std::optional<QString> &text)
{
    return !trimmedText(text).isEmpty();
}

// The records `reload` gives, or none when it failed.
QCoro::Task<std::optional<QList<WorkerManagementAttendance>>>
reloadedRecords(WorkerManagementReportGenerationController::Reload reload)
{
    // No value means the records are unknown, because there was no callback or it threw; an empty
    // list means it ran and found none. The failure is swallowed so that a reload can't change the
    // result of the submission before it.
    std::optional<QList<WorkerManagementAttendance>> records;
    try {
        if (reload) {
            records = co_await reload();
        }
    } catch (...) {
    }
    co_return records;
}

// Stores a failure instead of throwing, so the caller can go on to await its other reads. The
// pointers lead into the caller's frame, which must stay alive until this task ends.
template <typename T>
QCoro::Task<void> awaitReportOptionRead(QCoro::Task<T> read, T *into, std::exception_ptr *failure)
{
    try {
        *into = co_await std::move(read);
    } catch (...) {
        if (!*failure) {
            *failure = std::current_exception();
        }
    }
}

} // namespace

// Tells whether a failed submission may have reached the service anyway. An exception_ptr can be
// inspected only by rethrowing it, so the ApiException is unwrapped first and its cause second.
// The pointer must not be null, as std::rethrow_exception requires.
bool isUncertainWorkerTransportFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        // An ApiException without a transport cause is not treated as uncertain.
        if (!exception.cause()) {
            return false;
        }
        try {
            std::rethrow_exception(exception.cause());
        } catch (const TransportError &transport) {
            // The first group leaves open whether the request was handled; the second goes on as
            // an ordinary failure. There is no default, so a compiler can warn when a new kind is
            // added.
            switch (transport.kind) {
            case TransportErrorKind::ConnectionTimeout:
            case TransportErrorKind::SendTimeout:
            case TransportErrorKind::ReceiveTimeout:
            case TransportErrorKind::ConnectionError:
            case TransportErrorKind::Unknown:
                return true;
            case TransportErrorKind::BadCertificate:
            case TransportErrorKind::BadResponse:
            case TransportErrorKind::Cancelled:
                return false;
            }
        } catch (...) {
        }
        return false;
    } catch (...) {
        return false;
    }
}

WorkerManagementReportGenerationController::WorkerManagementReportGenerationController(
    std::shared_ptr<const WorkerManagementLaborReportGateway> previews,
    std::shared_ptr<const WorkerManagementMemberGateway> options, QObject *parent)
    : ChangeNotifier(parent)
    , m_previews(previews ? std::move(previews) : std::make_shared<WorkerManagementRepository>())
    , m_optionReads(options ? std::move(options) : std::make_shared<WorkerManagementRepository>())
{}

WorkerManagementReportGenerationController::~WorkerManagementReportGenerationController() = default;

// Returns the message of the first rule broken, in row order, or nothing when the selection can be
// previewed. A preview covers one project and one work date.
std::optional<QString> WorkerManagementReportGenerationController::validateSelection(
    const QList<WorkerManagementAttendance> &attendances)
{
    if (attendances.isEmpty()) {
        return QStringLiteral("请选择打卡记录");
    }
    QSet<QString> seen;
    QString projectId;
    QString workDate;
    for (qsizetype i = 0; i < attendances.size(); ++i) {
        const WorkerManagementAttendance &record = attendances.at(i);
        if (seen.contains(record.attendanceId)) {
            return QStringLiteral("打卡记录不能重复");
        }
        seen.insert(record.attendanceId);
        // All four conditions must hold. The record's own reason is preferred over the general
        // message when it has one.
        if (!record.canGenerateReport || !record.hasKnownReportStatus() ||
            record.reportStatus != QLatin1String("ready") ||
            record.attendanceStatus != QLatin1String("completed")) {
            return record.disabledReason ? *record.disabledReason
                                         : QStringLiteral("所选打卡记录当前不可生成用工核算");
        }
        const QString recordProject = trimmedText(record.projectId);
        const QString recordDate = trimmedText(record.workDate);
        if (recordProject.isEmpty() || recordDate.isEmpty()) {
            return QStringLiteral("打卡记录缺少项目或用工日期，暂不可生成用工核算");
        }
        // The first row sets the project and date for the rest: with projects 7, 7 and 8, the
        // third row fails. The project is compared before the date, so a row differing in both
        // reports the project.
        if (i == 0) {
            projectId = recordProject;
            workDate = recordDate;
        } else if (recordProject != projectId) {
            return QStringLiteral("一次只能选择同一项目的打卡记录");
        } else if (recordDate != workDate) {
            return QStringLiteral("一次只能选择同一用工日期的打卡记录");
        }
    }
    return std::nullopt;
}

// Validates, marks the preview as loading and waits for runPreview. True means that this call's
// report is now the one shown; false covers a bad selection, a failure and a result that came too
// late.
QCoro::Task<bool>
WorkerManagementReportGenerationController::loadPreview(QList<WorkerManagementAttendance> attendances)
{
    if (isDisposed()) {
        co_return false;
    }
    if (std::optional<QString> message = validateSelection(attendances)) {
        m_preview = AppLoadState<WorkerManagementLaborReport>::failure(businessError(*message));
        m_submitStatus = Status::idle;
        m_submitError.reset();
        notifyListeners();
        co_return false;
    }
    QStringList ids;
    for (const WorkerManagementAttendance &record : attendances) {
        ids.append(record.attendanceId);
    }
    WorkerManagementLaborReportPreviewRequest request(ids);
    // Marks this load as the latest; runPreview compares the stamp when its reply arrives.
    const quint64 stamp = m_previewStamp.next();
    // Unlike the option loads, this keeps no earlier data: an old report must not be shown or
    // submitted for a new selection.
    m_preview = AppLoadState<WorkerManagementLaborReport>::loading();
    m_submitStatus = Status::idle;
    m_submitError.reset();
    notifyListeners();
    // Nothing after this line uses a member, so the controller may be destroyed while the call
    // waits.
    QCoro::Task<bool> run = runPreview(this, m_previews, attendances.front(), std::move(request), stamp);
    co_return co_await std::move(run);
}

QCoro::Task<bool> WorkerManagementReportGenerationController::runPreview(
    QPointer<WorkerManagementReportGenerationController> self,
    std::shared_ptr<const WorkerManagementLaborReportGateway> previews, WorkerManagementAttendance first,
    WorkerManagementLaborReportPreviewRequest request, quint64 stamp)
{
    // A failed request, an invalid report and a report of the wrong scope all end up here, so one
    // branch below handles them.
    std::exception_ptr failure;
    std::optional<WorkerManagementLaborReport> report;
    try {
        report = co_await previews->previewLaborReport(request);
        if (std::optional<QString> message = report->validate()) {
            throw FormatError(*message);
        }
        // The service's report must be the one asked for: the first record's project and work date.
        if (report->projectId != trimmedText(first.projectId) ||
            report->reportDate != trimmedText(first.workDate)) {
            throw FormatError(QStringLiteral("Preview scope does not match selection."));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If a second load starts while the first one waits, the first returns false here and leaves
    // the state to the second, whichever reply comes first.
    if (!self || self->isDisposed() || !self->m_previewStamp.isCurrent(stamp)) {
        co_return false;
    }
    if (failure) {
        // Without ids submit refuses to run, so a failed preview can't be submitted with the
        // records of an earlier one.
        self->m_previewAttendanceIds.clear();
        self->m_preview = AppLoadState<WorkerManagementLaborReport>::failure(AppError::from(failure));
        self->notifyListeners();
        co_return false;
    }
    // The ids and the report are replaced together, with no await between them, so submit finds a
    // matching pair.
    self->m_previewAttendanceIds = request.attendanceIds();
    self->m_preview = AppLoadState<WorkerManagementLaborReport>::content(std::move(*report));
    self->notifyListeners();
    co_return true;
}

QCoro::Task<void> WorkerManagementReportGenerationController::loadOptions()
{
    if (isDisposed() || m_options.isLoading()) {
        return completedTask();
    }
    // The bool state carries only progress and error; the lists themselves are separate members.
    // Passing the old data on keeps the knowledge that an earlier load succeeded.
    m_options = AppLoadState<bool>::loading(m_options.data);
    notifyListeners();
    return runOptions(this, m_optionReads);
}

QCoro::Task<void> WorkerManagementReportGenerationController::runOptions(
    QPointer<WorkerManagementReportGenerationController> self,
    std::shared_ptr<const WorkerManagementMemberGateway> options)
{
    QList<WorkerManagementDictOption> scenes;
    QList<WorkerManagementDictOption> works;
    QList<WorkerManagementDictOption> employments;
    QList<WorkerManagementDictOption> skills;
    std::exception_ptr failure;
    QCoro::Task<void> sceneRead = awaitReportOptionRead(
        options->getDictOptions(QStringLiteral("erp_report_scene_type")), &scenes, &failure);
    QCoro::Task<void> workRead = awaitReportOptionRead(
        options->getDictOptions(QStringLiteral("erp_price_work_type")), &works, &failure);
    QCoro::Task<void> employmentRead = awaitReportOptionRead(
        options->getDictOptions(QStringLiteral("erp_employment_type")), &employments, &failure);
    QCoro::Task<void> skillRead =
        awaitReportOptionRead(options->getDictOptions(QStringLiteral("erp_skill_level")), &skills, &failure);
    // Calling each read has already started it, so these awaits only collect the results. All must
    // finish before the frame holding the lists and the failure goes away.
    co_await std::move(sceneRead);
    co_await std::move(workRead);
    co_await std::move(employmentRead);
    co_await std::move(skillRead);
    if (!self || self->isDisposed()) {
        co_return;
    }
    // The four lists are replaced only when every read succeeded; after a failure the earlier ones
    // remain in use.
    if (failure) {
        self->m_options = AppLoadState<bool>::failure(AppError::from(failure), self->m_options.data);
    } else {
        self->m_sceneTypes = std::move(scenes);
        self->m_workTypes = std::move(works);
        self->m_employmentTypes = std::move(employments);
        self->m_skillLevels = std::move(skills);
        self->m_options = AppLoadState<bool>::content(true);
    }
    self->notifyListeners();
}

QCoro::Task<void> WorkerManagementReportGenerationController::loadProjectOptions()
{
    if (isDisposed() || m_projectOptions.isLoading()) {
        return completedTask();
    }
    m_projectOptions = AppLoadState<QList<WorkerManagementProjectOption>>::loading(m_projectOptions.data);
    notifyListeners();
    return runProjectOptions(this, m_optionReads);
}

QCoro::Task<void> WorkerManagementReportGenerationController::runProjectOptions(
    QPointer<WorkerManagementReportGenerationController> self,
    std::shared_ptr<const WorkerManagementMemberGateway> options)
{
    std::exception_ptr failure;
    QList<WorkerManagementProjectOption> projects;
    try {
        projects = co_await options->getProjectOptions(QString(), 1);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->isDisposed()) {
        co_return;
    }
    using State = AppLoadState<QList<WorkerManagementProjectOption>>;
    // A failure carries the earlier projects along, so projectOptionFor can still find them.
    self->m_projectOptions = failure ? State::failure(AppError::from(failure), self->m_projectOptions.data)
                                     : State::content(std::move(projects));
    self->notifyListeners();
}

// Searches the projects held now, which may come from an earlier load while a new one runs or
// after it failed. An empty result therefore doesn't prove that the project doesn't exist.
std::optional<WorkerManagementProjectOption>
WorkerManagementReportGenerationController::projectOptionFor(const QString &projectId) const
{
    const QString id = projectId.trimmed();
    if (id.isEmpty() || !m_projectOptions.data) {
        return std::nullopt;
    }
    for (const WorkerManagementProjectOption &option : *m_projectOptions.data) {
        if (option.projectId == id) {
            return option;
        }
    }
    return std::nullopt;
}

// Used for refusals before anything is sent. The failed status lets submit be called again once
// the input is corrected.
void WorkerManagementReportGenerationController::failSubmit(const QString &message)
{
    m_submitStatus = Status::failed;
    m_submitError = businessError(message);
    notifyListeners();
}

// Compares the fields that tie a report to its preview; other values may be edited before
// submission. It dereferences the preview's data, so the caller must have checked that it exists,
// as submit does.
bool WorkerManagementReportGenerationController::preservesPreviewIdentity(
    const WorkerManagementLaborReport &report) const
{
    const WorkerManagementLaborReport &shown = *m_preview.data;
    return report.projectId == shown.projectId && report.reportDate == shown.reportDate &&
           report.calculationRuleId == shown.calculationRuleId &&
           report.calculationRuleVersion == shown.calculationRuleVersion &&
           report.normalShiftMinutes == shown.normalShiftMinutes &&
           report.overtimeShiftMinutes == shown.overtimeShiftMinutes;
}

// True when every previewed record is found and carries a report id or a bill number. With ids 1
// and 2, a linked record 1 and no record 2 give false, so a partial list can't pass as proof.
bool WorkerManagementReportGenerationController::allSourcesLinked(
    const QList<WorkerManagementAttendance> &records) const
{
    for (const QString &id : m_previewAttendanceIds) {
        const auto found =
            std::find_if(records.cbegin(), records.cend(), [&id](const WorkerManagementAttendance &record) {
                return record.attendanceId.trimmed() == id;
            });
        if (found == records.cend() || (!hasText(found->reportId) && !hasText(found->reportBillNo))) {
            return false;
        }
    }
    // The loop passes trivially when there are no ids, so that case is turned into false here.
    return !m_previewAttendanceIds.isEmpty();
}

// One previewed record that can no longer be selected is enough. A record missing from the list
// doesn't count here, unlike in allSourcesLinked.
bool WorkerManagementReportGenerationController::hasInvalidatedSource(
    const QList<WorkerManagementAttendance> &records) const
{
    for (const WorkerManagementAttendance &record : records) {
        if (m_previewAttendanceIds.contains(record.attendanceId.trimmed()) && !record.canSelectForReport()) {
            return true;
        }
    }
    return false;
}

// Runs its checks from cheapest state to content, then sends through runSubmit. Blocked means that
// nothing was attempted and no state changed; the later refusals set the failed status with a
// message.
QCoro::Task<WorkerManagementReportSubmitOutcome>
WorkerManagementReportGenerationController::submit(WorkerManagementLaborReport report, Reload reload)
{
    if (isDisposed()) {
        co_return Outcome::blocked;
    }
    // Keeps a report from being sent twice: submitting, succeeded, blocked and
    // reconciliationRequired all stop here, and only a new preview leads back to idle.
    if (m_submitStatus != Status::idle && m_submitStatus != Status::failed) {
        co_return Outcome::blocked;
    }
    if (!m_preview.data || m_preview.status != AppLoadStatus::content || m_previewAttendanceIds.isEmpty()) {
        failSubmit(QStringLiteral("请先获取用工核算预览"));
        co_return Outcome::failed;
    }
    if (std::optional<QString> message = report.validate()) {
        failSubmit(*message);
        co_return Outcome::failed;
    }
    // Must come after the preview check above, because it reads the preview's data.
    if (!preservesPreviewIdentity(report)) {
        failSubmit(QStringLiteral("项目、用工日期或计算规则已变化，请重新预览"));
        co_return Outcome::failed;
    }
    // The preview's records, not the rows' own ids: the report is made of what was previewed.
    WorkerManagementLaborReportSubmitRequest request(m_previewAttendanceIds, std::move(report));
    // Set before the request starts, so a second call made while this one waits is blocked.
    m_submitStatus = Status::submitting;
    m_submitError.reset();
    notifyListeners();
    QCoro::Task<Outcome> run = runSubmit(this, m_previews, std::move(request), std::move(reload));
    co_return co_await std::move(run);
}

// Sends the report and sorts the result into success, plain failure, uncertain transport failure,
// or a service refusal worth checking against the records. The reload callback runs in all of
// these except the plain failure.
QCoro::Task<WorkerManagementReportSubmitOutcome> WorkerManagementReportGenerationController::runSubmit(
    QPointer<WorkerManagementReportGenerationController> self,
    std::shared_ptr<const WorkerManagementLaborReportGateway> previews,
    WorkerManagementLaborReportSubmitRequest request, Reload reload)
{
    std::exception_ptr failure;
    try {
        co_await previews->submitLaborReport(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the controller gone there is no state to update and no reload, but the caller still
    // learns how the request ended.
    if (!self || self->isDisposed()) {
        co_return failure ? Outcome::failed : Outcome::success;
    }
    if (!failure) {
        // Success is published before the reload, so a slow or failing reload can't hide it.
        self->m_submitStatus = Status::succeeded;
        self->notifyListeners();
        co_await reloadedRecords(std::move(reload));
        co_return Outcome::success;
    }
    // The type is found by rethrowing. A failure that is no ApiException ends as a plain failure,
    // without asking for the records.
    bool isApiFailure = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &) {
        isApiFailure = true;
    } catch (...) {
    }
    if (!isApiFailure) {
        self->m_submitStatus = Status::failed;
        self->m_submitError = AppError::from(failure);
        self->notifyListeners();
        co_return Outcome::failed;
    }
    // Must come before the general failure branch, which sets failed and so would allow the report
    // to be sent again.
    if (isUncertainWorkerTransportFailure(failure)) {
        // Stopped for good: only the attendance records can tell whether the report was made.
        self->m_submitStatus = Status::reconciliationRequired;
        self->m_submitError =
            AppError{AppErrorType::network, QStringLiteral("提交结果未确认，已停止重提，请刷新打卡记录核对"),
                     std::nullopt, std::nullopt, failure};
        self->notifyListeners();
        const std::optional<QList<WorkerManagementAttendance>> records =
            co_await reloadedRecords(std::move(reload));
        // The controller is checked again because the reload waited, and before allSourcesLinked,
        // which reads its ids. Unless all sources are linked the status stays at
        // reconciliationRequired, which keeps submit closed.
        if (self && !self->isDisposed() && records && self->allSourcesLinked(*records)) {
            self->m_submitStatus = Status::succeeded;
            self->m_submitError.reset();
            self->notifyListeners();
            co_return Outcome::reconciledAsSubmitted;
        }
        co_return Outcome::reconciliationRequired;
    }
    const AppError error = AppError::from(failure);
    self->m_submitStatus = Status::failed;
    self->m_submitError = error;
    self->notifyListeners();
    // Only business and forbidden errors are checked against the records; other types stay failed
    // and can be retried.
    if (error.type != AppErrorType::business && error.type != AppErrorType::forbidden) {
        co_return Outcome::failed;
    }
    // The service may have made the report all the same, or a source may have gone meanwhile.
    const std::optional<QList<WorkerManagementAttendance>> records =
        co_await reloadedRecords(std::move(reload));
    // Records that couldn't be read prove nothing, so the failure already published stands.
    if (!self || self->isDisposed() || !records) {
        co_return Outcome::failed;
    }
    // Tested before hasInvalidatedSource, so records that already carry a report count as
    // submitted rather than as blocked.
    if (self->allSourcesLinked(*records)) {
        self->m_submitStatus = Status::succeeded;
        self->m_submitError.reset();
        self->notifyListeners();
        co_return Outcome::reconciledAsSubmitted;
    }
    if (self->hasInvalidatedSource(*records)) {
        // Closes submit until a new preview is loaded. The service's error stays in place as the
        // explanation.
        self->m_submitStatus = Status::blocked;
        self->notifyListeners();
    }
    co_return Outcome::failed;
}

// Invalidates the stamp before the base is disposed, so a waiting preview is out of date as well.
// A repeated call does nothing.
void WorkerManagementReportGenerationController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_previewStamp.invalidate();
    ChangeNotifier::dispose();
}
