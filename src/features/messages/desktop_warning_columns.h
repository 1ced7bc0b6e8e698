#pragma once

#include "features/messages/work_notice_item.h"
#include "kit/list/desktop_list_column_table.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

// What the warning list and its detail show of a notice: the texts and tags of its columns, the rows
// of its detail, and where a warning leads.
namespace DesktopWarningColumns {

inline const QString untitled = QStringLiteral("业务预警");

// The title, "业务预警" when empty.
QString titleOf(const WorkNoticeItem &item);
QString readStateLabel(const WorkNoticeItem &item);
// "审批", "预警", "流程评论", "公告", "工人管理", else "系统".
QString messageTypeLabel(const QString &noticeType);
DesktopTagTone messageTypeTone(const QString &sourceType);
// The feature the row's route (else its form path) leads to.
std::optional<QString> featureFor(const WorkNoticeItem &item);

// The data columns with their cells; the type's tag takes its tone from the row `rowWithId` finds.
DesktopListColumnTable<WorkNoticeItem>
table(std::function<std::optional<WorkNoticeItem>(const QString &id)> rowWithId);

// One row of the detail: its label, its value and whether it takes the whole line.
struct DetailRow
{
    QString label;
    QString value;
    bool wide = false;
};
QList<DetailRow> detailRows(const WorkNoticeItem &item);

} // namespace DesktopWarningColumns
