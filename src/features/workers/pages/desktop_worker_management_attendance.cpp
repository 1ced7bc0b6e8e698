/*
 * Builds a filterable, paged attendance list over a shared controller, which supplies the rows,
 * the applied filter, the ticks and the audit state. The workspace's constructor turns that
 * controller into the callbacks the list page reads and calls, and a change of the list brings the
 * selection note up to date. Opening a row leads to a read-only detail or an audit form, depending
 * on the audit right and the row's status at that moment; ticked rows go to the report preview
 * instead. The page, the dialogs and the controller can go away while a coroutine waits, so they
 * are held by QPointer and tested again before later use.
 */
#include "features/workers/pages/desktop_worker_management_attendance.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/list/desktop_query_list.h"
#include "core/tenant/management_permission_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "features/workers/pages/desktop_worker_report_preview_page.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_text_counter.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/list_page/desktop_query_list_page_of.h"
#include "kit/select/desktop_segment_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_column.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QHash>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// These keys tie the filter bar, the applied values and loadQuery together, so each must be
// spelled the same in all three. The project filter works on the id, while the table shows
// projectName.
const QString workerKey = QStringLiteral("workerName");
const QString phoneKey = QStringLiteral("phone");
const QString projectKey = QStringLiteral("projectId");
const QString attendanceStatusKey = QStringLiteral("attendanceStatus");
const QString auditStatusKey = QStringLiteral("auditStatus");
const QString reportStatusKey = QStringLiteral("reportStatus");
// Given to the select only; projectPage passes the controller a keyword and a page number, not
// this size.
constexpr int projectPageSize = 50;

using Option = QPair<QString, QString>;

// Serves both the filter's options and the labels in the table, so a code added here appears in
// both. The list is built on the first call and lives until the program ends, which keeps the
// returned reference valid.
const QList<Option> &attendanceStatuses()
{
    static const QList<Option> options = {{QStringLiteral("open"), QStringLiteral("未下班")},
                                          {QStringLiteral("completed"), QStringLiteral("已完成")},
                                          {QStringLiteral("abnormal"), QStringLiteral("异常未下班")}};
    return options;
}

// Feeds the filter only. The table's audit label and tone come from auditStatusLabel and
// auditStatusTone, so a new code has to be known there as well.
const QList<Option> &auditStatuses()
{
    static const QList<Option> options = {{QStringLiteral("pending"), QStringLiteral("待审核")},
                                          {QStringLiteral("approved"), QStringLiteral("已通过")},
                                          {QStringLiteral("rejected"), QStringLiteral("已驳回")}};
    return options;
}

// Gives the filter its options and reportStatusLabel its fallback when a row brings no label of
// its own.
const QList<Option> &reportStatuses()
{
    static const QList<Option> options = {
        {QStringLiteral("open"), QStringLiteral("未下班")},
        {QStringLiteral("ready"), QStringLiteral("待生成用工核算")},
        {QStringLiteral("pending_confirm"), QStringLiteral("待确认/待修正")},
        {QStringLiteral("approval_pending"), QStringLiteral("审批中")},
        {QStringLiteral("approved"), QStringLiteral("审批通过")},
        {QStringLiteral("rejected"), QStringLiteral("已驳回/待修改")},
        {QStringLiteral("voided"), QStringLiteral("已作废")},
        {QStringLiteral("unknown"), QStringLiteral("核算状态未知")}};
    return options;
}

// Returns nothing for an unknown code, so the caller picks the fallback: attendanceLabel takes
// display(code), reportStatusLabel the bare code.
std::optional<QString> labelIn(const QList<Option> &options, const QString &code)
{
    for (const Option &option : options) {
        if (option.first == code) {
            return option.second;
        }
    }
    return std::nullopt;
}

// Missing, empty and all-space text count as blank alike. Other text comes back untrimmed: " 8 "
// stays " 8 ", while "   " gives the fallback.
QString blankOr(const std::optional<QString> &text, const QString &fallback)
{
    const QString value = text.value_or(QString());
    return value.trimmed().isEmpty() ? fallback : value;
}

// "open" and any code not named here end as Warning, so a new status still gets a tone.
DesktopTagTone attendanceTone(const QString &code)
{
    if (code == QLatin1String("completed")) {
        return DesktopTagTone::Success;
    }
    if (code == QLatin1String("abnormal")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Warning;
}

QString attendanceLabel(const QString &code)
{
    return labelIn(attendanceStatuses(), code).value_or(display(code));
}

// The workspace's list page over the controller's typed rows; the workspace holds what it needs.
using AttendanceListPage = DesktopQueryListPageOf<DesktopListNoState, DesktopWorkerAttendance>;
using AttendanceColumn = DesktopListColumnOf<DesktopWorkerAttendance>;

// The status cells carry "<code>\n<label>" ("\n<reason>" after the report label): the code picks the
// tone, the reason (else the label) is the tool tip.
DesktopTableColumn::CellBuilder
attendanceStatusCell(std::function<DesktopTagTone(const QString &code)> toneOf)
{
    // The builder keeps its own copy of toneOf, because it runs long after attendanceColumns() has
    // returned.
    return [toneOf](const DesktopTableRowData &row, int cellIndex) -> std::optional<DesktopTableCell> {
        // The line break is the separator, so a code or label must not hold one. "approved\n已通过"
        // gives two parts; value(2) is then an empty string rather than an out-of-range access,
        // and the tool tip falls back to the label.
        const QStringList parts = row.cells.value(cellIndex).split(QLatin1Char('\n'));
        const QString code = parts.value(0);
        const QString label = parts.value(1);
        DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(label, toneOf(code))});
        const QString reason = parts.value(2);
        cell.toolTip = reason.trimmed().isEmpty() ? label : reason;
        return cell;
    };
}

// The order of the entries is the order of the columns. Status columns carry joined text for
// attendanceStatusCell to split; the others carry plain text.
DesktopListColumnTable<DesktopWorkerAttendance> attendanceColumns()
{
    using Row = DesktopWorkerAttendance;
    const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment end = Qt::AlignRight | Qt::AlignVCenter;
    // Keys are plain ASCII and titles hold Chinese text, hence the two different conversions.
    // Centring is the default; names, addresses and reasons pass start, and hours pass end so that
    // their digits line up.
    const auto column = [](const char *key, const char *title, qreal width, AttendanceColumn::Cell cell,
                           Qt::Alignment align = Qt::AlignCenter) {
        return workerListColumn<Row>(QString::fromLatin1(key), QString::fromUtf8(title), width,
                                     std::move(cell), align);
    };
    // Turns a pointer to an optional field into a cell function, with a missing value becoming an
    // empty string. Fields that are plain QString are passed to column directly.
    const auto text = [](std::optional<QString> Row::*field) {
        return [field](const Row &row) { return (row.*field).value_or(QString()); };
    };
    // Takes the finished column by value, adds the tag builder and returns it. The column's own
    // text must already have the code, a line break and the label, in that order.
    const auto status = [](AttendanceColumn column,
                           std::function<DesktopTagTone(const QString &code)> toneOf) {
        column.spec.cellBuilder = attendanceStatusCell(std::move(toneOf));
        return column;
    };
    return DesktopListColumnTable<Row>({
        column("workerName", "工人姓名", 120, &Row::workerName, start),
        column("phone", "手机号", 130, &Row::phone),
        column("projectName", "项目名称", 180, &Row::projectName, start),
        column("workDate", "用工日期", 120, &Row::workDate),
        column("clockInTime", "上班时间", 170, text(&Row::clockInTime)),
        column("clockOutTime", "下班时间", 170, text(&Row::clockOutTime)),
        column("clockInAddress", "上班位置", 180, text(&Row::clockInAddress), start),
        column("clockOutAddress", "下班位置", 180, text(&Row::clockOutAddress), start),
        column("totalWorkHours", "总工时", 90, text(&Row::totalWorkHours), end),
        column("normalWorkHours", "正常工时", 100, text(&Row::normalWorkHours), end),
        column("overtimeWorkHours", "加班工时", 100, text(&Row::overtimeWorkHours), end),
        status(column("attendanceStatus", "打卡状态", 110,
                      [](const Row &row) {
                          return row.attendanceStatus + QLatin1Char('\n') +
                                 attendanceLabel(row.attendanceStatus);
                      }),
               attendanceTone),
        status(column("auditStatus", "审核状态", 110,
                      [](const Row &row) {
                          return row.auditStatus + QLatin1Char('\n') + auditStatusLabel(row.auditStatus);
                      }),
               [](const QString &code) { return auditStatusTone(code); }),
        status(column("reportStatus", "核算状态", 150,
                      [](const Row &row) {
                          // A row without a disabled reason still gets the second line break, so
                          // the third part is empty and the tool tip shows the label.
                          return row.reportStatus + QLatin1Char('\n') +
                                 DesktopWorkerManagementAttendance::reportStatusLabel(row) +
                                 QLatin1Char('\n') + row.disabledReason.value_or(QString());
                      }),
               [](const QString &code) {
                   // reportStatusTone gives the tone as an int, so it is cast back to the enum
                   // here.
                   return DesktopTagTone(DesktopWorkerManagementAttendance::reportStatusTone(code));
               }),
        column("abnormalReason", "异常原因", 140, text(&Row::abnormalReason), start),
        column("distance", "距离(上/下)", 120, [](const Row &) { return QStringLiteral("- / -"); }),
    });
}

// The range ends as the list page keeps them, from the filter's days.
std::optional<QString> rangeWire(const QString &day, const char *time)
{
    // Adds a time to a day: "2024-05-03" with "23:59:59" becomes "2024-05-03 23:59:59". An empty
    // day means no end at all, not a bare time. loadQuery cuts the time off again.
    return day.isEmpty() ? std::nullopt
                         : std::optional<QString>(day + QLatin1Char(' ') + QLatin1String(time));
}

// An unset select reports an empty string, while the filter marks "no condition" with an empty
// optional; this maps the first to the second.
std::optional<QString> codeOrNone(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// The arguments are taken by value because a coroutine's references could dangle once it has been
// suspended.
QCoro::Task<QList<DesktopPagedOptionSelect::Option>>
projectPage(QPointer<DesktopWorkerAttendanceController> controller, QString keyword, int page)
{
    // A controller that is gone makes the load fail, since an empty list would read as "there are
    // no projects".
    if (!controller) {
        throw StateError(QStringLiteral("打卡记录已关闭"));
    }
    const QList<WorkerManagementProjectOption> options =
        co_await controller->loadProjectPage(std::move(keyword), page);
    QList<DesktopPagedOptionSelect::Option> made;
    // Works on the local result alone, so the controller need not be tested again after the wait.
    for (const WorkerManagementProjectOption &option : options) {
        made.append({option.projectId, option.projectName});
    }
    co_return made;
}

// The select is made without a parent, for the page to place. Both of its callbacks hold the
// guarded pointer, as the select may still ask after the controller is gone.
DesktopPagedOptionSelect *makeProjectSelect(QPointer<DesktopWorkerAttendanceController> controller)
{
    DesktopPagedOptionSelectTexts texts;
    texts.placeholder = QStringLiteral("请选择项目");
    texts.searchHint = QStringLiteral("输入项目名称搜索");
    texts.loading = QStringLiteral("加载中…");
    texts.empty = QStringLiteral("暂无项目");
    texts.loadMore = QStringLiteral("加载更多项目");
    texts.failure = QStringLiteral("项目加载失败");
    texts.retrySuffix = QStringLiteral("，点击重试");
    texts.unknownChosen = QStringLiteral("已选项目（名称暂不可用）");
    DesktopPagedOptionSelectBehaviour behaviour;
    behaviour.searchesAsTyped = true;
    behaviour.freshOnOpen = true;
    behaviour.retriesFresh = true;
    behaviour.hidesOptionsOnFailure = true;
    behaviour.searchRowWidth = 236;
    auto *select = new DesktopPagedOptionSelect(
        [controller](QString keyword, int page) { return projectPage(controller, std::move(keyword), page); },
        projectPageSize,
        [controller](const QString &id) -> std::optional<QString> {
            if (!controller) {
                return std::nullopt;
            }
            // Looks for the name of a chosen id in two places, beginning with the names the
            // controller already knows.
            if (controller->projectNames().contains(id)) {
                return controller->projectNames().value(id);
            }
            // The applied filter may carry the name of its project even when the known names do
            // not include it. It counts only for the same id and only when it is not empty.
            const DesktopWorkerAttendanceFilter filter = controller->filter();
            if (filter.projectId == id && !filter.projectName.isEmpty()) {
                return filter.projectName;
            }
            return std::nullopt;
        },
        std::move(texts), behaviour);
    return select;
}

} // namespace

// Prepares the data source first, then the page definition, and builds the page last from copies
// of both. The context controller is a child of this widget, and the rights are moved into
// m_rights, so later code must read them from there.
DesktopWorkerManagementAttendance::DesktopWorkerManagementAttendance(
    DesktopWorkerAttendanceController *controller, DesktopWorkerAttendanceRights rights,
    ManagementPermissionContext *permissions, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_rights(std::move(rights))
    , m_permissions(permissions)
    // The list page keeps its view state here, for this workspace only: the console keeps its own keys.
    , m_context(new DesktopWorkspaceContextController(this))
{
    setObjectName(QStringLiteral("desktop-worker-attendance"));
    // The page keeps the callbacks below and may call them at any time, so they hold guarded
    // pointers and answer with neutral values once the controller or the workspace is gone.
    QPointer<DesktopWorkerAttendanceController> held(controller);
    QPointer<DesktopWorkerManagementAttendance> self(this);

    DesktopQueryList::Source source;
    source.controller = controller;
    source.refusal = QStringLiteral("打卡记录不能在此删除");
    source.pageNum = [held] { return held ? held->page() : 1; };
    source.pageSize = [held] { return held ? held->pageSize() : 10; };
    // Built anew on each call from the controller, so the list has no second copy of the loading
    // or error state to keep in step.
    source.state = [held] {
        DesktopQueryList::State state;
        if (!held) {
            return state;
        }
        state.loading = held->isLoading();
        // An error without a usable message gets a general text, so a failed load is not mistaken
        // for an empty list.
        if (held->hasError()) {
            state.error = blankOr(held->errorMessage(), QStringLiteral("打卡记录加载失败"));
        }
        // A running audit counts as a change in progress, apart from loading.
        state.changing = held->isAuditing();
        return state;
    };
    source.filterKeys = {workerKey,           phoneKey,       projectKey,
                         attendanceStatusKey, auditStatusKey, reportStatusKey};
    // Reports the applied values, not what is being typed. Unset optionals become empty strings,
    // which loadQuery turns back through codeOrNone; a key missing here would read as empty even
    // if its filter were applied.
    source.filterValue = [held](const QString &key) -> QString {
        if (!held) {
            return {};
        }
        const DesktopWorkerAttendanceFilter filter = held->filter();
        if (key == workerKey) {
            return filter.workerName;
        }
        if (key == phoneKey) {
            return filter.phone;
        }
        if (key == projectKey) {
            return filter.projectId.value_or(QString());
        }
        if (key == attendanceStatusKey) {
            return filter.attendanceStatus.value_or(QString());
        }
        if (key == auditStatusKey) {
            return filter.auditStatus.value_or(QString());
        }
        if (key == reportStatusKey) {
            return filter.reportStatus.value_or(QString());
        }
        return {};
    };
    // A range shows only when both days are valid and in order.
    const auto appliedRange = [held]() -> std::optional<std::pair<QString, QString>> {
        if (!held) {
            return std::nullopt;
        }
        const DesktopWorkerAttendanceFilter filter = held->filter();
        const QDate begin = QDate::fromString(filter.beginDate, QStringLiteral("yyyy-MM-dd"));
        const QDate end = QDate::fromString(filter.endDate, QStringLiteral("yyyy-MM-dd"));
        // An empty or malformed day is invalid, so a range with one end missing is not shown. The
        // same day at both ends passes as a one-day range, while 2024-05-08 to 2024-05-03 is
        // refused.
        if (!begin.isValid() || !end.isValid() || end < begin) {
            return std::nullopt;
        }
        return std::pair{filter.beginDate, filter.endDate};
    };
    // Begin and end both go through appliedRange, so they appear or vanish together. The begin
    // takes the first second of its day and the end the last, which covers the closing day in
    // full.
    source.rangeBegin = [appliedRange] {
        const auto range = appliedRange();
        return range ? rangeWire(range->first, "00:00:00") : std::nullopt;
    };
    source.rangeEnd = [appliedRange] {
        const auto range = appliedRange();
        return range ? rangeWire(range->second, "23:59:59") : std::nullopt;
    };
    source.load = [held]() -> QCoro::Task<void> {
        if (held) {
            co_await held->refresh();
        }
    };
    // Every change of the query: the filter's values over the applied ones, then the page when it is
    // not the first (a new filter starts at page 1 itself).
    source.loadQuery = [held](DesktopQueryList::StoredFilters values, int page,
                              int pageSize) -> QCoro::Task<void> {
        if (!held) {
            co_return;
        }
        const DesktopWorkerAttendanceFilter applied = held->filter();
        // An absent key keeps the applied value, but a present and empty one clears it. With
        // worker "A" and a phone applied, values holding only an empty phone drop the phone and
        // keep "A".
        const auto pick = [&values](const QString &key, const QString &current) {
            return values.contains(key) ? values.value(key) : current;
        };
        DesktopWorkerAttendanceFilter filter;
        filter.workerName = pick(workerKey, applied.workerName);
        filter.phone = pick(phoneKey, applied.phone);
        filter.projectId = codeOrNone(pick(projectKey, applied.projectId.value_or(QString())));
        filter.attendanceStatus =
            codeOrNone(pick(attendanceStatusKey, applied.attendanceStatus.value_or(QString())));
        filter.auditStatus = codeOrNone(pick(auditStatusKey, applied.auditStatus.value_or(QString())));
        filter.reportStatus = codeOrNone(pick(reportStatusKey, applied.reportStatus.value_or(QString())));
        // The service filters by days, without a time of day.
        filter.beginDate = values.contains(DesktopQueryList::rangeBeginKey)
                               ? values.value(DesktopQueryList::rangeBeginKey).left(10)
                               : applied.beginDate;
        // The first ten characters are the day: "2024-05-03 23:59:59" gives "2024-05-03". An empty
        // value stays empty and so clears the end day.
        filter.endDate = values.contains(DesktopQueryList::rangeEndKey)
                             ? values.value(DesktopQueryList::rangeEndKey).left(10)
                             : applied.endDate;
        // No values at all means that only the page or its size changed. The filter built above is
        // then left unused and the controller goes straight to setPage.
        const bool filtered = !values.isEmpty();
        // A lambda coroutine reaches its captures through the closure, which may be gone after a
        // wait. This copy lives in the coroutine's own frame and can be tested afterwards.
        QPointer<DesktopWorkerAttendanceController> controller = held;
        if (filtered) {
            co_await controller->applyFilter(std::move(filter));
            // The controller may have gone during the wait. A new filter asked for with page 3
            // goes on to setPage(3, pageSize), and with page 1 it is finished here.
            if (!controller || page <= 1) {
                co_return;
            }
        }
        co_await controller->setPage(page, pageSize);
    };
    source.ticked = [held] {
        QSet<QString> ids;
        if (held) {
            for (const QString &id : held->selectedIds()) {
                ids.insert(id);
            }
        }
        return ids;
    };
    // Receives the full set of ids that should be ticked, not a single change, and brings the
    // controller to it by toggling the rows that differ.
    source.tick = [held](const QSet<QString> &ids) {
        if (!held) {
            return;
        }
        // Clearing goes through one call, as the loop below visits the loaded rows alone and would
        // notify for one row after another.
        if (ids.isEmpty()) {
            held->clearSelection();
            return;
        }
        // One change at a time: the controller decides what may be ticked together.
        for (const DesktopWorkerAttendance &row : held->attendances()) {
            // Read afresh for each row, because an earlier toggle in this loop may have altered
            // the selection. With A ticked and A and B wanted, A matches and is skipped, and B is
            // toggled if canSelect still accepts it. Unticking needs no such leave.
            const bool ticked = held->selectedIds().contains(row.attendanceId);
            if (ticked != ids.contains(row.attendanceId) && (ticked || held->canSelect(row))) {
                held->toggleSelection(row);
            }
        }
    };
    // Rows and total come from the controller in one go, so the count matches the rows shown. The
    // id function gives the same id that ticks and actions are looked up by.
    const AttendanceListPage::List::Rows rows{
        [held] {
            using Page = AttendanceListPage::List::Page;
            return held ? Page{held->attendances(), held->total()} : Page();
        },
        [](const DesktopWorkerAttendance &row) { return row.attendanceId; }};

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-worker-attendance");
    definition.listTitle = QStringLiteral("打卡记录");
    definition.refreshLabel = QStringLiteral("刷新打卡记录");
    definition.rowHeight = 42;
    definition.emptyLabel = QStringLiteral("暂无打卡记录");
    definition.loadingLabel = QStringLiteral("加载打卡记录");
    definition.columnSettings = false;
    definition.filterToggle = false;
    definition.exportProgress = false;
    definition.findTextKey = workerKey;
    // The console loads the list it shows; a workspace built over a controller that read nothing yet
    // loads it itself.
    definition.openingLoad = [held]() -> QCoro::Task<void> {
        // A failed read is not repeated on opening. A read that succeeded with no rows looks the
        // same as one that never happened, so it is done again.
        if (held && !held->isLoading() && held->attendances().isEmpty() && !held->hasError()) {
            co_await held->load();
        }
    };
    definition.pageCheckbox = false;
    // The report right is copied once when the page is built. The audit right, by contrast, is a
    // function asked anew each time.
    definition.ticksRows = [report = m_rights.canGenerateReport] { return report; };
    definition.selectable = [held](const QString &id) {
        if (!held) {
            return false;
        }
        // A ticked row stays selectable even when canSelect would now refuse it; otherwise it
        // could not be unticked.
        if (held->selectedIds().contains(id)) {
            return true;
        }
        // An id that is not among the loaded rows ends as not selectable.
        for (const DesktopWorkerAttendance &row : held->attendances()) {
            if (row.attendanceId == id) {
                return held->canSelect(row);
            }
        }
        return false;
    };

    // A reference into the definition, so the filters set below land in it. They have to be
    // complete before the definition is copied into the unit.
    DesktopListFilterSpec &filters = definition.filters;
    filters.title = QStringLiteral("工人打卡记录");
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::onSearch;
    filters.texts = {
        {workerKey, QStringLiteral("工人姓名"), QStringLiteral("desktop-worker-attendance-worker"),
         QStringLiteral("desktop-worker-attendance-worker"), 180, 68},
        {phoneKey, QStringLiteral("手机号"), QStringLiteral("desktop-worker-attendance-phone"),
         QStringLiteral("desktop-worker-attendance-phone"), 180, 68},
    };
    // The same name serves as object name and focus key, which keeps the two in step.
    const auto statusSelect = [](const QString &key, const QString &label, const QString &name,
                                 const QList<Option> &options) {
        DesktopListFilterSpec::Select select =
            DesktopListFilterSpec::Select::of(key, label, name, options, 160);
        select.placeholder = QStringLiteral("请选择状态");
        select.focusKey = name;
        return select;
    };
    filters.selects = {
        statusSelect(attendanceStatusKey, QStringLiteral("打卡状态"),
                     QStringLiteral("desktop-worker-attendance-status"), attendanceStatuses()),
        statusSelect(auditStatusKey, QStringLiteral("审核状态"),
                     QStringLiteral("desktop-worker-attendance-audit-status"), auditStatuses()),
        statusSelect(reportStatusKey, QStringLiteral("核算状态"),
                     QStringLiteral("desktop-worker-attendance-report-status"), reportStatuses()),
    };
    DesktopListFilterSpec::PagedSelect project;
    project.key = projectKey;
    project.label = QStringLiteral("项目");
    project.objectName = QStringLiteral("desktop-worker-attendance-project");
    project.inputWidth = 220;
    project.labelWidth = 68;
    project.focusKey = QStringLiteral("desktop-worker-attendance-project");
    // A factory rather than a finished widget: the page calls it when it needs the select.
    project.make = [held] { return makeProjectSelect(held); };
    filters.pagedSelects = {project};
    DesktopListFilterSpec::DateRange range;
    range.objectName = QStringLiteral("desktop-worker-attendance-date");
    range.focusKey = QStringLiteral("desktop-worker-attendance-date");
    range.emptyText = QStringLiteral("开始日期  -  结束日期");
    range.clearTooltip = QStringLiteral("清除日期范围");
    range.firstDate = QDate(1900, 1, 1);
    range.lastDate = QDate(2100, 1, 1);
    range.joiner = QStringLiteral(" - ");
    range.label = QStringLiteral("用工日期");
    range.inputWidth = 240;
    filters.dateRange = range;
    // The text fields, selects and paged select sit in separate lists, so their common order is
    // given here. It puts the project third, between the phone and the three statuses.
    filters.order = {workerKey, phoneKey, projectKey, attendanceStatusKey, auditStatusKey, reportStatusKey};

    // Hands the columns to the definition together with the row source, the id field and a
    // spoken-style row name such as "worker，project".
    attendanceColumns().define(
        definition, [held] { return held ? held->attendances() : QList<DesktopWorkerAttendance>(); },
        &DesktopWorkerAttendance::attendanceId,
        [](const DesktopWorkerAttendance &row) {
            return row.workerName + QStringLiteral("，") + row.projectName;
        });
    definition.actionsTitle = QStringLiteral("操作");
    definition.actionsWidth = 110;
    // Asked by id for each row, so the text can follow the current audit right and the row's
    // status.
    definition.actionsTextFor = [self](const QString &id) {
        return self ? self->actionText(id) : QStringLiteral("查看");
    };
    // The callback cannot wait, so openRecord runs on its own and a failure in it is dropped here.
    definition.detail.open = [self](const QString &id) {
        if (self) {
            ignoringFailure(self->openRecord(id));
        }
    };

    // The report right decides whether the action is there. The last callback lets it run only
    // when nothing is loading and at least one row is ticked, and openReportPreview tests the
    // right and the ticks again.
    definition.toolbarActions = {
        {QStringLiteral("生成预填表单"), QStringLiteral("desktop-worker-attendance-generate-report"),
         QStringLiteral("description"), [report = m_rights.canGenerateReport] { return report; },
         [self]() -> QCoro::Task<void> {
             if (self) {
                 co_await self->openReportPreview();
             }
         },
         [held] { return held && !held->isLoading() && held->selectedCount() > 0; }, true}};
    definition.toolbarNote = [self](DesktopListPage &) -> QWidget * {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("desktop-worker-attendance-selection"));
        // Project names are data, so they are shown literally rather than read as markup.
        label->setTextFormat(Qt::PlainText);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        label->setPalette(palette);
        // The page gets the label to place, and the workspace keeps a pointer to it so that
        // syncSelection can write the text.
        if (self) {
            self->m_selection = label;
        }
        return label;
    };

    // The callbacks carry copies of the source, rows and definition; later changes to these local
    // variables would not reach the page.
    AttendanceListPage::Unit unit;
    unit.list = [source, rows](const AttendanceListPage::Bound &) {
        return new AttendanceListPage::List(source, rows);
    };
    unit.context = [context = m_context](const AttendanceListPage::Bound &) { return context; };
    unit.define = [definition](const AttendanceListPage::Bound &) { return definition; };
    auto *page = new AttendanceListPage(unit, {});
    m_page = page;
    m_list = page->list();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Ticks live in the controller but are heard of through the list, whose change signal renews
    // the note.
    connect(m_list, &ChangeNotifier::changed, this, &DesktopWorkerManagementAttendance::syncSelection);
    // Sets the opening state. If the label has not been made yet, the call simply returns.
    syncSelection();
}

// Left to QWidget, children are deleted in the order they were added, which would take the context
// controller away before the page that uses it.
DesktopWorkerManagementAttendance::~DesktopWorkerManagementAttendance()
{
    // The page goes first: it reads the list while it is taken down.
    delete m_page;
    // Keeps the remaining teardown from reaching the deleted page through this pointer.
    m_page = nullptr;
}

DesktopPagedOptionSelect *DesktopWorkerManagementAttendance::projectSelect() const
{
    // Relies on the project filter's object name with "-input" at its end, so renaming the filter
    // means changing this name too. Gives null when no such child exists.
    return m_page ? m_page->findChild<DesktopPagedOptionSelect *>(
                        QStringLiteral("desktop-worker-attendance-project-input"))
                  : nullptr;
}

// Offers the correction for a loaded, completed row while the audit right holds, and viewing in
// every other case. openRecord applies the same two conditions, so the text tells which dialog
// will open.
QString DesktopWorkerManagementAttendance::actionText(const QString &attendanceId) const
{
    const std::optional<DesktopWorkerAttendance> row = record(attendanceId);
    return canAudit() && row && row->attendanceStatus == QLatin1String("completed") ? QStringLiteral("修正")
                                                                                    : QStringLiteral("查看");
}

// The right is asked on each call, so a change takes effect at once. An unset function counts as
// no right.
bool DesktopWorkerManagementAttendance::canAudit() const
{
    return m_rights.canAudit && m_rights.canAudit();
}

void DesktopWorkerManagementAttendance::find()
{
    if (m_page) {
        m_page->find();
    }
}

// Project and day are taken from the first row, so the text describes the whole selection only
// while the ticks share them. Three rows of project A on 2024-05-03 give "已选择：A / 2024-05-03 / 3
// 条".
QString DesktopWorkerManagementAttendance::selectionText(const QList<DesktopWorkerAttendance> &ticked)
{
    if (ticked.isEmpty()) {
        return {};
    }
    const DesktopWorkerAttendance &first = ticked.first();
    return QStringLiteral("已选择：") + first.projectName + QStringLiteral(" / ") + first.workDate +
           QStringLiteral(" / ") + QString::number(ticked.size()) + QStringLiteral(" 条");
}

// The row's own label wins unless it is blank. After that comes the local list, so "ready" gives
// "待生成用工核算", and an unknown code is shown as it is.
QString DesktopWorkerManagementAttendance::reportStatusLabel(const DesktopWorkerAttendance &row)
{
    const QString label = row.reportStatusLabel.value_or(QString());
    if (!label.trimmed().isEmpty()) {
        return label;
    }
    return labelIn(reportStatuses(), row.reportStatus).value_or(row.reportStatus);
}

// Codes still under way, such as "ready" or "approval_pending", share Warning with any code not
// listed here. The code "unknown" itself is Danger.
int DesktopWorkerManagementAttendance::reportStatusTone(const QString &code)
{
    if (code == QLatin1String("approved")) {
        return int(DesktopTagTone::Success);
    }
    if (code == QLatin1String("rejected") || code == QLatin1String("unknown")) {
        return int(DesktopTagTone::Danger);
    }
    if (code == QLatin1String("voided")) {
        return int(DesktopTagTone::Info);
    }
    return int(DesktopTagTone::Warning);
}

// Searches the loaded rows only and returns a copy, which stays valid when a reload replaces the
// list.
std::optional<DesktopWorkerAttendance> DesktopWorkerManagementAttendance::record(const QString &id) const
{
    if (m_controller) {
        for (const DesktopWorkerAttendance &row : m_controller->attendances()) {
            if (row.attendanceId == id) {
                return row;
            }
        }
    }
    return std::nullopt;
}

void DesktopWorkerManagementAttendance::syncSelection()
{
    if (!m_selection) {
        return;
    }
    // Without the controller or the report right the text is empty, and an empty text also hides
    // the label.
    const QString text = m_controller && m_rights.canGenerateReport
                             ? selectionText(m_controller->selectedAttendances())
                             : QString();
    m_selection->setText(text);
    m_selection->setVisible(!text.isEmpty());
}

QCoro::Task<void> DesktopWorkerManagementAttendance::openRecord(QString attendanceId)
{
    QPointer<DesktopWorkerManagementAttendance> self(this);
    QPointer<DesktopWorkerAttendanceController> controller = m_controller;
    // While a load runs the rows are about to be replaced, so nothing is opened from them.
    if (!controller || controller->isLoading()) {
        co_return;
    }
    const std::optional<DesktopWorkerAttendance> row = record(attendanceId);
    if (!row) {
        co_return;
    }
    // The dialog shows the controller's action error, so one left from an earlier record is reset
    // before it opens.
    controller->resetActionState();
    // The status is fixed at opening, while the function below asks for the right again each time.
    // submit() checks the status once more against the loaded rows.
    const bool completed = row->attendanceStatus == QLatin1String("completed");
    std::function<bool()> mayAudit = [self, completed] { return self && completed && self->canAudit(); };
    co_await showDesktopWorkerAttendanceDialog(this, controller, *row, std::move(mayAudit), m_permissions);
}

// Refreshes the list and gives what reconciling an uncertain submit reads of each record; a workspace
// gone meanwhile gives nothing, which never counts as submitted.
QCoro::Task<QList<WorkerManagementAttendance>>
DesktopWorkerManagementAttendance::reloadedRecords(QPointer<DesktopWorkerManagementAttendance> self)
{
    QList<WorkerManagementAttendance> rows;
    // Takes the guarded pointer as an argument because the preview may ask for a reload after the
    // workspace is gone.
    if (!self || !self->m_controller) {
        co_return rows;
    }
    QPointer<DesktopWorkerAttendanceController> held = self->m_controller;
    co_await held->refresh();
    // Either object may have gone while the refresh was running, so both are tested before the
    // rows are read.
    if (!self || !held) {
        co_return rows;
    }
    // Gives the rows loaded after the refresh; a record no longer among them is simply absent from
    // the result. The fields are copied one by one, so a field the reconciling newly needs must be
    // added here.
    for (const DesktopWorkerAttendance &row : held->attendances()) {
        WorkerManagementAttendance record;
        record.attendanceId = row.attendanceId;
        record.attendanceStatus = row.attendanceStatus;
        record.auditStatus = row.auditStatus;
        record.reportStatus = row.reportStatus;
        record.canGenerateReport = row.canGenerateReport;
        record.projectId = row.projectId;
        // An empty day becomes an unset one, as the target field is optional.
        record.workDate = row.workDate.isEmpty() ? std::nullopt : std::optional<QString>(row.workDate);
        record.reportId = row.reportId;
        record.reportBillNo = row.reportBillNo;
        rows.append(record);
    }
    co_return rows;
}

// Gives true only when the preview reports a generated report; a missing right or an empty
// selection ends in false without opening anything.
QCoro::Task<bool> DesktopWorkerManagementAttendance::openReportPreview()
{
    QPointer<DesktopWorkerManagementAttendance> self(this);
    QPointer<DesktopWorkerAttendanceController> controller = m_controller;
    if (!controller || !m_rights.canGenerateReport) {
        co_return false;
    }
    const QList<DesktopWorkerAttendance> ticked = controller->selectedAttendances();
    if (ticked.isEmpty()) {
        co_return false;
    }
    QList<WorkerManagementAttendance> chosen;
    // Each row is copied, so the resets below leave the controller's own rows untouched.
    for (DesktopWorkerAttendance row : ticked) {
        // The service's label and the remark are the list's, not the report's.
        row.reportStatusLabel.reset();
        row.auditRemark.reset();
        chosen.append(row.toRoot());
    }
    DesktopWorkerReportPreviewPage::Reload reload = [self] { return reloadedRecords(self); };
    const bool generated = co_await showDesktopWorkerReportPreviewPage(
        this, std::move(chosen), std::move(reload), m_reportControllers);
    // The ticks are dropped only after success, so a cancelled or failed preview leaves the
    // selection ready for another try.
    if (generated && self && controller) {
        controller->clearSelection();
    }
    co_return generated;
}

// ---- the attendance dialog ----

DesktopWorkerAttendanceDialog::DesktopWorkerAttendanceDialog(DesktopWorkerAttendanceController *controller,
                                                             DesktopWorkerAttendance record,
                                                             std::function<bool()> mayAudit,
                                                             ManagementPermissionContext *permissions,
                                                             std::function<void()> onCancel,
                                                             std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_record(std::move(record))
    , m_mayAudit(std::move(mayAudit))
    , m_onSaved(std::move(onSaved))
    , m_status(m_record.auditStatus == QLatin1String("rejected") ? QStringLiteral("rejected")
                                                                 : QStringLiteral("approved"))
{
    // The form is filled from the dialog's own copy of the record, so a reload of the list behind
    // it does not overwrite what is being typed.
    setObjectName(QStringLiteral("desktop-worker-attendance-dialog-page"));
    QPointer<DesktopWorkerAttendanceDialog> self(this);
    const DesktopFormLayout layout(true);
    // Made without a parent and handed to the frame through spec.form further down.
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // The handler keeps the choice in m_status, which draft() reads, and sets the control to
    // match.
    DesktopFormLayout::Field<DesktopSegmentSelect> result = layout.choice(
        QStringLiteral("desktop-worker-attendance-audit-result"), QStringLiteral("审核状态"), true,
        {{QStringLiteral("approved"), QStringLiteral("通过")},
         {QStringLiteral("rejected"), QStringLiteral("驳回")}},
        [self](const QString &value) {
            if (self) {
                self->m_status = value;
                self->m_result->setValue(value);
            }
        },
        true);
    m_result = result.control;
    // Only a record already rejected opens on "rejected". A pending one therefore opens with
    // "approved" chosen.
    m_result->setValue(m_status);
    column->addWidget(result.field);

    // One set of options serves both hour fields, so the limit holds for each field by itself and
    // not for their sum.
    DesktopNumberStepperOptions hours;
    hours.decimals = 2;
    hours.step = QStringLiteral("1");
    // The steps stop at a day's hours, the most the audit takes.
    hours.max = 24;
    // Each edit leads to refresh(), which can then withdraw a refusal the new text no longer
    // deserves.
    DesktopFormLayout::Field<DesktopNumberStepper> normal =
        layout.number(QStringLiteral("desktop-worker-attendance-normal-hours"), QStringLiteral("正常工时"),
                      false, hours, [self](const QString &) {
                          if (self) {
                              self->refresh();
                          }
                      });
    m_normal = normal.control;
    // Missing hours open as an empty field, not as zero.
    m_normal->setText(m_record.normalWorkHours.value_or(QString()));
    column->addWidget(normal.field);
    DesktopFormLayout::Field<DesktopNumberStepper> overtime =
        layout.number(QStringLiteral("desktop-worker-attendance-overtime-hours"), QStringLiteral("加班工时"),
                      false, hours, [self](const QString &) {
                          if (self) {
                              self->refresh();
                          }
                      });
    m_overtime = overtime.control;
    m_overtime->setText(m_record.overtimeWorkHours.value_or(QString()));
    column->addWidget(overtime.field);

    m_remark = desktopFormTextInput(
        QStringLiteral("desktop-worker-attendance-remark"), QStringLiteral("请输入审核备注"),
        [self](const QString &) {
            if (self) {
                self->refresh();
            }
        },
        3);
    // A stored remark over the limit opens cut to it, and since draft() reads the field, the cut
    // text is what a submit sends.
    m_remark->setText(m_record.auditRemark.value_or(QString()).left(remarkLimit));
    m_remark->setMinimumBoxHeight(73);
    m_counter = new DesktopTextCounter(m_remark, remarkLimit);
    // A longer paste is cut at the limit rather than refused.
    m_remark->setCutsAtMaxLength(true);
    DesktopFormField *remarkField = layout.field(QStringLiteral("审核备注"), m_counter, false, true);
    remarkField->setObjectName(QStringLiteral("desktop-worker-attendance-remark-field"));
    column->addWidget(remarkField);

    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-worker-attendance"));
    spec.dialogTitle = QStringLiteral("打卡审核/修正");
    spec.dialogWidth = 560;
    spec.confirmLabel = QStringLiteral("确定");
    spec.confirmFirst = true;
    spec.form = fields;
    spec.successInDialog = false;
    // The frame keeps this handler, hence the guarded pointer instead of a bare this.
    spec.onSubmit = [self] {
        if (self) {
            self->submit();
        }
    };
    spec.onCancel = std::move(onCancel);
    // Set once the controls exist, so a non-null m_frame tells refresh() that the form is
    // complete.
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
    // The controller brings news of a running audit and its errors, the permissions news of a lost
    // right. Either may be null, and the form then just hears nothing from it.
    if (controller) {
        connect(controller, &ChangeNotifier::changed, this, &DesktopWorkerAttendanceDialog::refresh);
    }
    if (permissions) {
        connect(permissions, &ChangeNotifier::changed, this, &DesktopWorkerAttendanceDialog::refresh);
    }
    // Calls made during construction returned early, so this one sets the first real state.
    refresh();
}

// Works out the whole state afresh from the controller, the right and the typed values, so it may
// follow any signal in any order.
void DesktopWorkerAttendanceDialog::refresh()
{
    // Values set while the dialog is still being made tell nothing yet.
    if (!m_frame) {
        return;
    }
    const bool busy = m_controller && m_controller->isAuditing();
    // A right lost meanwhile leaves the form to be closed: the confirm does nothing then.
    const bool allowed = m_mayAudit && m_mayAudit();
    // Confirming needs both an idle controller and the right, whereas the fields below are locked
    // only by a running audit.
    m_frame->setBusy(busy, !busy && allowed, busy);
    m_result->setSelectEnabled(!busy);
    m_normal->setStepperEnabled(!busy);
    m_overtime->setStepperEnabled(!busy);
    m_remark->setEnabled(!busy);
    std::optional<QString> failure = m_controller ? m_controller->actionErrorMessage() : std::nullopt;
    // Hides a refusal that came from checking the draft once the typed values no longer cause it.
    // If too many hours were refused and the field now holds 8, refusalOf gives another answer and
    // the notice goes. An error that differs from the pressed refusal, such as one from the
    // service, stays.
    if (failure && failure == m_pressedRefusal &&
        DesktopWorkerAttendanceController::refusalOf(draft()) != failure) {
        failure.reset();
    }
    // An empty optional takes the notice away.
    m_frame->setErrorNotice(failure);
}

void DesktopWorkerAttendanceDialog::submit()
{
    // The right and the controller's state may have changed since the button was last enabled, so
    // everything is asked again at the moment of submitting.
    if (!m_controller || !m_mayAudit || !m_mayAudit() || m_controller->isAuditing() ||
        m_controller->isLoading() || m_controller->hasError()) {
        return;
    }
    // The record in the dialog is a copy. Its row must still be loaded and completed, so one that
    // left the page or changed status is not submitted.
    bool onPage = false;
    for (const DesktopWorkerAttendance &row : m_controller->attendances()) {
        if (row.attendanceId == m_record.attendanceId) {
            onPage = row.attendanceStatus == QLatin1String("completed");
        }
    }
    if (!onPage) {
        return;
    }
    // Focus is dropped before draft() reads the fields, so whatever a field does to its text on
    // losing focus is already included. Focus outside this dialog is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    DesktopWorkerAttendanceDraft made = draft();
    // Has to be stored before the audit starts: the coroutine begins at once and may trigger
    // refresh(), which compares the error with this value.
    m_pressedRefusal = DesktopWorkerAttendanceController::refusalOf(made);
    ignoringFailure(runAudit(QPointer<DesktopWorkerAttendanceDialog>(this), std::move(made)));
}

// Hours are passed on as the typed text, without parsing; judging them is left to the controller's
// refusalOf and audit. The id comes from the record the dialog was opened with.
DesktopWorkerAttendanceDraft DesktopWorkerAttendanceDialog::draft() const
{
    DesktopWorkerAttendanceDraft draft;
    draft.attendanceId = m_record.attendanceId;
    draft.auditStatus = m_status;
    draft.normalWorkHours = m_normal->text();
    draft.overtimeWorkHours = m_overtime->text();
    draft.auditRemark = m_remark->text();
    return draft;
}

QCoro::Task<void> DesktopWorkerAttendanceDialog::runAudit(QPointer<DesktopWorkerAttendanceDialog> self,
                                                          DesktopWorkerAttendanceDraft draft)
{
    // submit() has just tested the controller and passes a living dialog, so both can be used
    // here. After the wait the dialog must be tested again.
    QPointer<DesktopWorkerAttendanceController> controller = self->m_controller;
    bool saved = false;
    try {
        saved = co_await controller->audit(std::move(draft));
    } catch (...) {
        saved = false;
    }
    if (self && saved) {
        // Shown before the callback below, which may close the dialog that the toast is given.
        DesktopToast::showSuccess(self, QStringLiteral("打卡记录已更新"));
        if (self->m_onSaved) {
            // The call may destroy the dialog and with it m_onSaved, so a copy is run instead.
            const auto onSaved = self->m_onSaved;
            onSaved();
        }
    }
}

namespace {

// Builds the read-only lines in the order listed. Blank values show as "-", so every line is
// present even for a row that has no clock-out yet.
QWidget *attendanceDetail(const DesktopWorkerAttendance &row)
{
    const auto value = [](const std::optional<QString> &text) { return blankOr(text, QStringLiteral("-")); };
    // Wraps plain strings so that they follow the same blank rule as the optional ones.
    const auto plain = [&value](const QString &text) { return value(std::optional<QString>(text)); };
    const QList<QPair<QString, QString>> lines = {
        {QStringLiteral("工人"), plain(row.workerName)},
        {QStringLiteral("项目"), plain(row.projectName)},
        {QStringLiteral("用工日期"), plain(row.workDate)},
        {QStringLiteral("上班时间"), value(row.clockInTime)},
        {QStringLiteral("下班时间"), value(row.clockOutTime)},
        {QStringLiteral("上班位置"), value(row.clockInAddress)},
        {QStringLiteral("下班位置"), value(row.clockOutAddress)},
        {QStringLiteral("总工时"), value(row.totalWorkHours)},
        {QStringLiteral("正常工时"), value(row.normalWorkHours)},
        {QStringLiteral("加班工时"), value(row.overtimeWorkHours)},
        {QStringLiteral("异常原因"), value(row.abnormalReason)},
        {QStringLiteral("禁用原因"), value(row.disabledReason)},
        {QStringLiteral("审核备注"), value(row.auditRemark)},
    };
    QList<DesktopDetailField *> fields;
    for (const auto &line : lines) {
        fields.append(new DesktopDetailField(line.first, line.second, true));
    }
    auto *made = new DesktopDetailFields(fields);
    made->setObjectName(QStringLiteral("desktop-worker-attendance-detail"));
    return made;
}

} // namespace

// Asks for the right once to choose between viewing and auditing. Viewing always ends in false;
// the audit form gives back the result of its dialog. An unset mayAudit means viewing.
QCoro::Task<bool> showDesktopWorkerAttendanceDialog(QWidget *context,
                                                    DesktopWorkerAttendanceController *controller,
                                                    DesktopWorkerAttendance record,
                                                    std::function<bool()> mayAudit,
                                                    ManagementPermissionContext *permissions)
{
    // The form is built by a callback that runs later, so these pointers are guarded until then.
    QPointer<ManagementPermissionContext> permissionContext(permissions);
    QPointer<DesktopWorkerAttendanceController> used = controller;
    if (!mayAudit || !mayAudit()) {
        // The builder holds its own copy of the record, so the detail does not depend on the list
        // behind it.
        DesktopModalStack::Builder builder = [record](DesktopModalRoute *route) -> QWidget * {
            auto *dialog = new DesktopDetailDialog(QStringLiteral("查看打卡记录"));
            dialog->setObjectName(QStringLiteral("desktop-worker-attendance-view"));
            dialog->setDialogWidth(560);
            dialog->setCloseLabel(QStringLiteral("关闭"));
            // The close button may be pressed when the route is already gone, so the route is
            // tested first.
            QPointer<DesktopModalRoute> guarded(route);
            dialog->setOnClose([guarded] {
                if (guarded) {
                    guarded->close();
                }
            });
            dialog->setContent(attendanceDetail(record));
            dialog->setState(DesktopDetailDialogState::Content);
            return dialog;
        };
        co_await showDesktopModalDialog<bool>(context, std::move(builder));
        co_return false;
    }
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃打卡记录修改？");
    // Read from the controller on each call, so the dialog learns of a running audit without
    // keeping a flag of its own.
    spec.isSubmitting = [used] { return used && used->isAuditing(); };
    // The audit asks nothing before a close: it changes nothing until confirmed.
    spec.hasChanges = [] { return false; };
    // mayAudit was tested above and may be moved from here on. Record and right are copied into
    // the page, so the callback could build another. onSubmitted becomes the page's saved handler,
    // which runAudit calls after a successful audit.
    spec.buildPage = [used, record = std::move(record), mayAudit = std::move(mayAudit),
                      permissionContext](QWidget *, std::function<void()> onCancel,
                                         std::function<void()> onSubmitted) -> QWidget * {
        return new DesktopWorkerAttendanceDialog(used, record, mayAudit, permissionContext,
                                                 std::move(onCancel), std::move(onSubmitted));
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
