/*
 * Computes what the dashboard page displays, as functions that keep no state between calls. Source
 * rows are grouped by peer and status, the groups are cut into pages, and a group's two sides are
 * laid next to each other as comparison rows, whose cells must line up with the header lists.
 * Picks live in a Selection that the caller holds; it is filtered again through canSelect wherever
 * it is read, so an id left over from earlier data has no effect. The picked rows then feed the
 * checks made before an offset is sent.
 */
#include "features/dashboards/offset/av_offset_dashboard_view.h"

#include "core/decimal.h"
#include "core/export/desktop_xlsx_sheet_writer.h"

#include <algorithm>

namespace AvOffsetView {

namespace {

// A row with peer profile 7 gets "peer:7:unoffset", so projects and payables of one peer meet in
// one group. Without a profile the prefix in `own` keeps a project and a payable with the same id
// text apart, as in "project:31:unoffset" and "payable:31:unoffset".
QString keyOf(const QString &peerProfileId, const char *own, const QString &ownId, const QString &status)
{
    const QString stem =
        peerProfileId.isEmpty() ? QLatin1String(own) + ownId : QStringLiteral("peer:") + peerProfileId;
    return stem + QLatin1Char(':') + status;
}

// The first row of a key fixes the group's peer name; later rows with another name do not change
// it. The returned reference points into the list and may dangle after the next append, so use it
// at once, as groupsOf does.
Group &groupFor(QList<Group> &groups, const QString &key, const QString &peerName, const QString &status)
{
    for (Group &group : groups) {
        if (group.key == key) {
            return group;
        }
    }
    groups.append(Group{key, peerName, status, {}, {}});
    return groups.back();
}

// Stands in for one missing side of a comparison row, so it needs as many entries as a side has
// columns, which is five.
const QStringList dashes{QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"),
                         QStringLiteral("—")};

} // namespace

QString money(const std::optional<QString> &amount)
{
    if (!amount) {
        return QStringLiteral("—");
    }
    const std::optional<Decimal> value = Decimal::parse(*amount);
    return value ? value->toGroupedFixed2() : *amount;
}

// A text that does not parse adds zero as well. Amounts read through readOffsetAmount cannot be of
// that kind, since it throws on them.
Decimal sum(const QList<std::optional<QString>> &amounts)
{
    Decimal total;
    for (const std::optional<QString> &amount : amounts) {
        if (amount) {
            total += Decimal::parse(*amount).value_or(Decimal());
        }
    }
    return total;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// The status must be exactly "unoffset", so an empty or unknown code makes the row unselectable
// even when its flag is set.
bool canSelect(const AvOffsetProject &project)
{
    return !project.projectId.isEmpty() && project.offsetStatus == QLatin1String("unoffset") &&
           project.selectable;
}

bool canSelect(const AvOffsetPayable &payable)
{
    return !payable.recordKey.isEmpty() && payable.offsetStatus == QLatin1String("unoffset") &&
           payable.selectable;
}

QList<Group> groupsOf(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables)
{
    QList<Group> groups;
    for (const AvOffsetProject &project : projects) {
        const QString key = keyOf(project.peerProfileId, "project:", project.projectId, project.offsetStatus);
        groupFor(groups, key, project.peerName, project.offsetStatus).projects.append(project);
    }
    for (const AvOffsetPayable &payable : payables) {
        const QString key = keyOf(payable.peerProfileId, "payable:", payable.recordKey, payable.offsetStatus);
        groupFor(groups, key, payable.peerName, payable.offsetStatus).payables.append(payable);
    }
    // The comparison only tells offset groups from the rest, so the sort has to be stable to keep
    // the order of creation within both parts. Groups made as offset, unoffset, offset come out as
    // the unoffset one, then the two offset ones in their old order.
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        return a.offsetStatus != QLatin1String("offset") && b.offsetStatus == QLatin1String("offset");
    });
    return groups;
}

int pageCount(qsizetype groups, int size)
{
    // Rounds up: 21 groups in pages of 10 give (21 + 9) / 10 = 3. A size of zero or less gives no
    // pages instead of a division by zero.
    return size > 0 ? int((groups + size - 1) / size) : 0;
}

int shownPage(int stored, qsizetype groups, int size)
{
    // The inner max keeps the upper bound at 1 or more, because std::clamp needs its bounds in
    // order; an empty list therefore shows page 1. A stored page 5 over 21 groups of 10 becomes 3,
    // which matters when a reload shrinks the list.
    return std::clamp(stored, 1, std::max(1, pageCount(groups, size)));
}

QList<Group> pageOf(const QList<Group> &groups, int stored, int size)
{
    const int page = shownPage(stored, groups.size(), size);
    // Page 3 of size 10 starts at index 20, and mid returns just the one group left of 21. The
    // cast comes before the product so that the multiplication is done in qsizetype rather than
    // int.
    return groups.mid(qsizetype(page - 1) * size, size);
}

QList<AvOffsetProject> selectedProjects(const QList<AvOffsetProject> &projects, const Selection &selection)
{
    QList<AvOffsetProject> picked;
    for (const AvOffsetProject &project : projects) {
        // An id may stay in the selection after a reload has made its row unselectable or removed
        // it; testing canSelect again keeps such a row out of the result.
        if (canSelect(project) && selection.projectIds.contains(project.projectId)) {
            picked.append(project);
        }
    }
    return picked;
}

QList<AvOffsetPayable> selectedPayables(const QList<AvOffsetPayable> &payables, const Selection &selection)
{
    QList<AvOffsetPayable> picked;
    for (const AvOffsetPayable &payable : payables) {
        if (canSelect(payable) && selection.payableKeys.contains(payable.recordKey)) {
            picked.append(payable);
        }
    }
    return picked;
}

std::optional<QString> selectionError(const QList<AvOffsetProject> &projects,
                                      const QList<AvOffsetPayable> &payables)
{
    if (projects.isEmpty() || payables.isEmpty()) {
        return QStringLiteral("请同时选择立项项目和同行挂账");
    }
    // Only rows that have a profile are counted. Profiles "7", empty and "7" leave one entry and
    // pass, while "7" and "8" leave two and are refused.
    QSet<QString> peers;
    for (const AvOffsetProject &project : projects) {
        if (!project.peerProfileId.isEmpty()) {
            peers.insert(project.peerProfileId);
        }
    }
    for (const AvOffsetPayable &payable : payables) {
        if (!payable.peerProfileId.isEmpty()) {
            peers.insert(payable.peerProfileId);
        }
    }
    if (peers.size() > 1) {
        return QStringLiteral("两侧数据必须属于同一个同行客户");
    }
    return std::nullopt;
}

QString peerProfileOf(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables)
{
    if (!projects.isEmpty() && !projects.front().peerProfileId.isEmpty()) {
        return projects.front().peerProfileId;
    }
    return payables.isEmpty() ? QString() : payables.front().peerProfileId;
}

// Both sides go through sum, so an absent amount weighs nothing: projects of 300 and 200 against
// one payable of 500 do not differ.
bool amountsDiffer(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables)
{
    QList<std::optional<QString>> projectAmounts;
    for (const AvOffsetProject &project : projects) {
        projectAmounts.append(project.projectAmount);
    }
    QList<std::optional<QString>> payableAmounts;
    for (const AvOffsetPayable &payable : payables) {
        payableAmounts.append(payable.payableAmount);
    }
    return sum(projectAmounts) != sum(payableAmounts);
}

QList<ComparisonRow> comparisonRows(const QList<Group> &groups)
{
    QList<ComparisonRow> rows;
    for (const Group &group : groups) {
        // The longer side sets the number of rows. Three projects and one payable make three rows,
        // the last two without a payable; the pairing is by position alone and says nothing about
        // amounts that belong together.
        const qsizetype count = std::max(group.projects.size(), group.payables.size());
        for (qsizetype j = 0; j < count; ++j) {
            ComparisonRow row;
            // The group key is unique among the groups of groupsOf, so adding the position makes
            // an id that is unique in the table, such as "peer:7:unoffset:0".
            row.id = group.key + QLatin1Char(':') + QString::number(j);
            if (j < group.projects.size()) {
                row.project = group.projects[j];
            }
            if (j < group.payables.size()) {
                row.payable = group.payables[j];
            }
            rows.append(row);
        }
    }
    return rows;
}

const QStringList &comparisonHeaders()
{
    // Five project columns come first, then five payable ones, in the order comparisonCells writes
    // them. Two titles occur on both sides, so a column must be found by its position, not its
    // text.
    static const QStringList headers{QStringLiteral("立项项目"), QStringLiteral("客户名称"),
                                     QStringLiteral("立项金额"), QStringLiteral("冲账状态"),
                                     QStringLiteral("结算日期"), QStringLiteral("挂账项目"),
                                     QStringLiteral("客户名称"), QStringLiteral("挂账金额"),
                                     QStringLiteral("冲账状态"), QStringLiteral("成本日期")};
    return headers;
}

QStringList comparisonCells(const ComparisonRow &row)
{
    QStringList cells;
    if (row.project) {
        cells << orDash(row.project->projectName) << orDash(row.project->peerName)
              << money(row.project->projectAmount) << offsetStatusLabel(row.project->offsetStatus)
              << orDash(row.project->settlementDate);
    } else {
        cells << dashes;
    }
    if (row.payable) {
        cells << orDash(row.payable->projectName) << orDash(row.payable->peerName)
              << money(row.payable->payableAmount) << offsetStatusLabel(row.payable->offsetStatus)
              << orDash(row.payable->businessDate);
    } else {
        cells << dashes;
    }
    return cells;
}

bool comparisonSelectable(const ComparisonRow &row)
{
    return (row.project && canSelect(*row.project)) || (row.payable && canSelect(*row.payable));
}

// One picked side is enough to show the row as checked. A side that cannot be picked is ignored
// even if its id is still in the selection.
bool comparisonChecked(const ComparisonRow &row, const Selection &selection)
{
    return (row.project && canSelect(*row.project) &&
            selection.projectIds.contains(row.project->projectId)) ||
           (row.payable && canSelect(*row.payable) && selection.payableKeys.contains(row.payable->recordKey));
}

Selection comparisonToggled(const ComparisonRow &row, Selection selection)
{
    // Decided once, before either side changes, so both sides move the same way. With the project
    // picked and the payable not, the first toggle clears both and the next one picks both. The
    // selection is a copy, so the caller has to store the returned one.
    const bool on = !comparisonChecked(row, selection);
    if (row.project && canSelect(*row.project)) {
        if (on) {
            selection.projectIds.insert(row.project->projectId);
        } else {
            selection.projectIds.remove(row.project->projectId);
        }
    }
    if (row.payable && canSelect(*row.payable)) {
        if (on) {
            selection.payableKeys.insert(row.payable->recordKey);
        } else {
            selection.payableKeys.remove(row.payable->recordKey);
        }
    }
    return selection;
}

const QStringList &projectHeaders()
{
    // The order must match projectCells, which fills the columns by position; payableHeaders and
    // payableCells are tied in the same way.
    static const QStringList headers{QStringLiteral("项目名称"),   QStringLiteral("客户名称"),
                                     QStringLiteral("项目负责人"), QStringLiteral("项目金额"),
                                     QStringLiteral("结算时间"),   QStringLiteral("冲账状态")};
    return headers;
}

const QStringList &payableHeaders()
{
    static const QStringList headers{QStringLiteral("项目名称"),   QStringLiteral("客户名称"),
                                     QStringLiteral("项目负责人"), QStringLiteral("挂账金额"),
                                     QStringLiteral("成本日期"),   QStringLiteral("冲账状态")};
    return headers;
}

QStringList projectCells(const AvOffsetProject &project)
{
    return {orDash(project.projectName),        orDash(project.peerName),
            orDash(project.projectManagerName), money(project.projectAmount),
            orDash(project.settlementDate),     offsetStatusLabel(project.offsetStatus)};
}

QStringList payableCells(const AvOffsetPayable &payable)
{
    return {orDash(payable.projectName),  orDash(payable.peerName),
            orDash(payable.createByName), money(payable.payableAmount),
            orDash(payable.businessDate), offsetStatusLabel(payable.offsetStatus)};
}

QList<QStringList> detailRows(const AvOffsetRecord &record)
{
    QList<AvOffsetRecordItem> projects;
    QList<AvOffsetRecordItem> payables;
    for (const AvOffsetRecordItem &item : record.items) {
        // An item whose side is neither "project" nor "payable" is left out of the table.
        if (item.sideType == QLatin1String("project")) {
            projects.append(item);
        } else if (item.sideType == QLatin1String("payable")) {
            payables.append(item);
        }
    }
    QList<QStringList> rows;
    const qsizetype count = std::max(projects.size(), payables.size());
    for (qsizetype i = 0; i < count; ++i) {
        QStringList cells;
        // The project side is written first and each side takes three cells, so every row has six.
        // With two projects and one payable, the second row ends in three dashes.
        for (const QList<AvOffsetRecordItem> *side : {&projects, &payables}) {
            if (i < side->size()) {
                const AvOffsetRecordItem &item = (*side)[i];
                cells << orDash(item.projectNameSnapshot) << orDash(item.peerName)
                      << money(item.sourceAmount);
            } else {
                cells << QStringLiteral("—") << QStringLiteral("—") << QStringLiteral("—");
            }
        }
        rows.append(cells);
    }
    return rows;
}

bool canResubmit(const AvOffsetRecord &record)
{
    // The marks are matched as case-sensitive parts of the status, so "rejected" and "returned"
    // both count; the Chinese wordings are tested separately below.
    for (const char *mark : {"reject", "return"}) {
        if (record.approveStatus.contains(QLatin1String(mark))) {
            return true;
        }
    }
    return record.approveStatus.contains(QStringLiteral("驳回")) ||
           record.approveStatus.contains(QStringLiteral("退回"));
}

QByteArray workbook(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables)
{
    DesktopXlsxSheetWriter writer(QStringLiteral("已结算立项"));
    writer.appendRow({QStringLiteral("项目名称"), QStringLiteral("客户名称"), QStringLiteral("项目金额"),
                      QStringLiteral("冲账状态"), QStringLiteral("结算时间")});
    for (const AvOffsetProject &project : projects) {
        // Unlike the cells on the page, the export keeps an amount as the text that was read,
        // without grouping, and leaves absent values empty instead of writing a dash.
        writer.appendRow({project.projectName, project.peerName, project.projectAmount.value_or(QString()),
                          offsetStatusLabel(project.offsetStatus), project.settlementDate});
    }
    // The project rows have to be appended before this call, so that they land on the first sheet.
    writer.startSheet(QStringLiteral("同行挂账"));
    writer.appendRow({QStringLiteral("项目名称"), QStringLiteral("客户名称"), QStringLiteral("挂账金额"),
                      QStringLiteral("冲账状态"), QStringLiteral("挂账时间")});
    for (const AvOffsetPayable &payable : payables) {
        writer.appendRow({payable.projectName, payable.peerName, payable.payableAmount.value_or(QString()),
                          offsetStatusLabel(payable.offsetStatus), payable.businessDate});
    }
    return writer.finish();
}

} // namespace AvOffsetView
