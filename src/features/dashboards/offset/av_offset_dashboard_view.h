#pragma once

#include "core/decimal.h"
#include "features/dashboards/offset/av_offset_records.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// What the offset dashboard page shows of the controller's lists, apart from any widget.
namespace AvOffsetView {

// An absent amount "—"; otherwise exact, two places halves away from zero, integer digits grouped by
// "," ("1,000.00"); a text that is no number as it is.
QString money(const std::optional<QString> &amount);
// The exact sum, an absent amount counting as zero.
Decimal sum(const QList<std::optional<QString>> &amounts);
// "—" for an empty text.
QString orDash(const QString &text);

// Only rows with an identity, not yet offset and marked selectable may be picked.
bool canSelect(const AvOffsetProject &project);
bool canSelect(const AvOffsetPayable &payable);

// One block of the dashboard: a peer (or a row without peer profile) in one offset status.
struct Group
{
    QString key;
    QString peerName;
    QString offsetStatus;
    QList<AvOffsetProject> projects;
    QList<AvOffsetPayable> payables;
};

// Projects, then payables, into groups keyed by peer profile (else their own id) and status, in the
// order they were made, every offset group after all the others.
QList<Group> groupsOf(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables);

// The pages of `size` groups and the page shown for a stored one (clamped to 1 and the last).
int pageCount(qsizetype groups, int size);
int shownPage(int stored, qsizetype groups, int size);
QList<Group> pageOf(const QList<Group> &groups, int stored, int size);

// The picked projects and payables: what the page's sets hold among the selectable rows, in list order.
struct Selection
{
    QSet<QString> projectIds;
    QSet<QString> payableKeys;
};
QList<AvOffsetProject> selectedProjects(const QList<AvOffsetProject> &projects, const Selection &selection);
QList<AvOffsetPayable> selectedPayables(const QList<AvOffsetPayable> &payables, const Selection &selection);

// Why the picked rows cannot be offset ("请同时选择立项项目和同行挂账", "两侧数据必须属于同一个同行客户"),
// none when they can.
std::optional<QString> selectionError(const QList<AvOffsetProject> &projects,
                                      const QList<AvOffsetPayable> &payables);
// The offset's peer profile: the first picked project's, else the first picked payable's.
QString peerProfileOf(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables);
// Whether the two sides' exact sums differ (a remark is then required).
bool amountsDiffer(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables);

// One row of a comparison table: a group's j-th project beside its j-th payable (either may lack).
struct ComparisonRow
{
    QString id;
    std::optional<AvOffsetProject> project;
    std::optional<AvOffsetPayable> payable;
};
QList<ComparisonRow> comparisonRows(const QList<Group> &groups);
QStringList comparisonCells(const ComparisonRow &row);
const QStringList &comparisonHeaders();
// Whether the row has a side that may be picked, whether one of them is picked, and the selection a
// check of the row leaves (all its sides off when one was on, else all on).
bool comparisonSelectable(const ComparisonRow &row);
bool comparisonChecked(const ComparisonRow &row, const Selection &selection);
Selection comparisonToggled(const ComparisonRow &row, Selection selection);

const QStringList &projectHeaders();
const QStringList &payableHeaders();
QStringList projectCells(const AvOffsetProject &project);
QStringList payableCells(const AvOffsetPayable &payable);

// The recorded offset's sources paired by position: the project items beside the payable items.
QList<QStringList> detailRows(const AvOffsetRecord &record);
// A returned or rejected offset may be sent again.
bool canResubmit(const AvOffsetRecord &record);

// The workbook of the loaded lists: "已结算立项" then "同行挂账", every cell text.
QByteArray workbook(const QList<AvOffsetProject> &projects, const QList<AvOffsetPayable> &payables);

} // namespace AvOffsetView
