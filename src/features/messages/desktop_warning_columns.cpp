#include "features/messages/desktop_warning_columns.h"

#include "core/time/app_time_formatter.h"
#include "features/messages/desktop_warning_routes.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopWarningColumns {

namespace {

using Column = DesktopListColumnOf<WorkNoticeItem>;

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

Column column(const char *key, const char *title, qreal width, int flex,
              std::function<QString(const WorkNoticeItem &)> cell, Qt::Alignment align = Qt::AlignHCenter)
{
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell))
        .unsorted()
        .flexed(flex)
        .aligned(align);
}

} // namespace

QString titleOf(const WorkNoticeItem &item)
{
    return item.title.isEmpty() ? untitled : item.title;
}

QString readStateLabel(const WorkNoticeItem &item)
{
    return item.isUnread() ? QStringLiteral("未读") : QStringLiteral("已读");
}

QString messageTypeLabel(const QString &noticeType)
{
    if (noticeType == QLatin1String("approval") || noticeType == QLatin1String("workflow")) {
        return QStringLiteral("审批");
    }
    if (noticeType == QLatin1String("erp_warning") || noticeType == QLatin1String("av_warning")) {
        return QStringLiteral("预警");
    }
    if (noticeType == QLatin1String("workflow_comment")) {
        return QStringLiteral("流程评论");
    }
    if (noticeType == QLatin1String("notice")) {
        return QStringLiteral("公告");
    }
    if (noticeType == QLatin1String("worker_management")) {
        return QStringLiteral("工人管理");
    }
    return QStringLiteral("系统");
}

DesktopTagTone messageTypeTone(const QString &sourceType)
{
    if (sourceType == QLatin1String("notice")) {
        return DesktopTagTone::Warning;
    }
    if (sourceType == QLatin1String("workflow")) {
        return DesktopTagTone::Primary;
    }
    if (sourceType == QLatin1String("workflow_comment")) {
        return DesktopTagTone::Success;
    }
    if (sourceType == QLatin1String("erp_warning") || sourceType == QLatin1String("av_warning")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

std::optional<QString> featureFor(const WorkNoticeItem &item)
{
    QString route;
    if (item.targetParams && item.targetParams->route) {
        route = item.targetParams->route->trimmed();
    }
    if (route.isEmpty()) {
        route = item.formPath;
    }
    return desktopWarningFeatureForRoute(route);
}

DesktopListColumnTable<WorkNoticeItem>
table(std::function<std::optional<WorkNoticeItem>(const QString &id)> rowWithId)
{
    Column type = column("type", "消息类型", 100, 0,
                         [](const WorkNoticeItem &item) { return messageTypeLabel(item.noticeType); });
    type.spec.cellBuilder = [rowWithId = std::move(rowWithId)](const DesktopTableRowData &row,
                                                               int) -> std::optional<DesktopTableCell> {
        const std::optional<WorkNoticeItem> item = rowWithId(row.id);
        if (!item) {
            return std::nullopt;
        }
        const QString label = messageTypeLabel(item->noticeType);
        DesktopTableCell cell =
            DesktopTableCell::tagList({DesktopTableCellTag::tone(label, messageTypeTone(item->sourceType))});
        cell.toolTip = label;
        return cell;
    };
    Column content =
        column("content", "消息内容", 220, 3, &WorkNoticeItem::summaryText, Qt::AlignLeft | Qt::AlignVCenter);
    content.spec.maxLines = 2;
    Column readState = column("readState", "阅读状态", 100, 0, &readStateLabel);
    readState.spec.cellBuilder = desktopTagCell([](const QString &label) {
        return label == QStringLiteral("未读") ? DesktopTagTone::Danger : DesktopTagTone::Success;
    });
    const auto sent = [](const WorkNoticeItem &item) {
        return AppTimeFormatter::messageTime(item.createTime.isEmpty() ? item.startTime : item.createTime);
    };
    return DesktopListColumnTable<WorkNoticeItem>({
        column("title", "消息标题", 160, 2, &titleOf, Qt::AlignLeft | Qt::AlignVCenter),
        type,
        content,
        readState,
        column("sentTime", "发送时间", 150, 0, sent),
        column("readTime", "已读时间", 170, 0,
               [](const WorkNoticeItem &item) { return orDash(item.readTime); }),
    });
}

QList<DetailRow> detailRows(const WorkNoticeItem &item)
{
    QString body = item.content.trimmed();
    if (body.isEmpty()) {
        body = item.summaryText();
    }
    return {{QStringLiteral("消息标题"), titleOf(item), true},
            {QStringLiteral("消息类型"), messageTypeLabel(item.noticeType)},
            {QStringLiteral("阅读状态"), readStateLabel(item)},
            {QStringLiteral("发送时间"), item.displayTime()},
            {QStringLiteral("已读时间"), orDash(item.readTime)},
            {QStringLiteral("消息内容"), body.isEmpty() ? QStringLiteral("暂无通知正文") : body, true}};
}

} // namespace DesktopWarningColumns
