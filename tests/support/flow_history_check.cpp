/*
 * Checks a flow's history node by node and returns a description of the first fault found, or an
 * empty string. The application node is checked alone; each later node is compared with its
 * predecessor, then judged as waiting or acted on. For acted nodes the duration text is parsed to
 * seconds and held against the two recorded moments.
 */
#include "support/flow_history_check.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

// Text in another form gives an invalid QDateTime, which the caller tests for.
QDateTime momentOf(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

std::optional<qint64> flowRunDurationSeconds(const QString &text)
{
    static const QRegularExpression seconds(QStringLiteral("^(\\d+)秒$"));
    // Every part is optional, so this also matches an empty text; that case is turned away
    // separately below.
    static const QRegularExpression longer(QStringLiteral("^(?:(\\d+)天)?(?:(\\d+)小时)?(?:(\\d+)分)?$"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch match = seconds.match(trimmed); match.hasMatch()) {
        return match.captured(1).toLongLong();
    }
    const QRegularExpressionMatch match = longer.match(trimmed);
    if (trimmed.isEmpty() || !match.hasMatch()) {
        return std::nullopt;
    }
    // A part that is absent captures nothing and counts as 0: "2天3小时5分" gives 172800 + 10800 + 300
    // = 183900.
    return match.captured(1).toLongLong() * 86400 + match.captured(2).toLongLong() * 3600 +
           match.captured(3).toLongLong() * 60;
}

QString flowHistoryFault(const FlowHistoryListVo &history, const QString &flowStatus)
{
    static const QSet<QString> known{
        QStringLiteral("pass"),    QStringLiteral("back"), QStringLiteral("reject"),  QStringLiteral("skip"),
        QStringLiteral("waiting"), QStringLiteral("copy"), QStringLiteral("delegate")};
    if (history.list.isEmpty()) {
        return QStringLiteral("no nodes");
    }
    const FlowHistoryVo &application = history.list.front();
    if (application.nodeCode != QLatin1String("apply") || application.flowStatus != QLatin1String("pass") ||
        !application.runDuration.value_or(QString()).trimmed().isEmpty()) {
        return QStringLiteral("application node %1 %2 %3")
            .arg(application.nodeCode, application.flowStatus, application.runDuration.value_or(QString()));
    }
    // An empty flow status, the default, counts as neither ended nor returned, so a waiting node
    // then passes the state check.
    const bool ended = flowStatus == QLatin1String("finish") || flowStatus == QLatin1String("cancel");
    for (qsizetype i = 1; i < history.list.size(); ++i) {
        const FlowHistoryVo &node = history.list.at(i);
        const FlowHistoryVo &before = history.list.at(i - 1);
        const QString where = node.nodeName + QLatin1Char(' ');
        if (!known.contains(node.flowStatus)) {
            return where + QStringLiteral("status ") + node.flowStatus;
        }
        // The stored texts are compared as they are, so even a difference in format is a fault.
        if (node.createTime != before.updateTime) {
            return where + QStringLiteral("reached %1, the node before acted on %2")
                               .arg(node.createTime, before.updateTime);
        }
        const QDateTime reached = momentOf(node.createTime);
        const QString duration = node.runDuration.value_or(QString()).trimmed();
        if (node.flowStatus == QLatin1String("waiting")) {
            if (!duration.isEmpty()) {
                return where + QStringLiteral("waits with a duration ") + duration;
            }
            // In a returned flow only a node with the code "apply" may still wait.
            if (ended || (flowStatus == QLatin1String("back") && node.nodeCode != QLatin1String("apply"))) {
                return where + QStringLiteral("still waits in a flow that is ") + flowStatus;
            }
            continue;
        }
        const QDateTime acted = momentOf(node.updateTime);
        if (!reached.isValid() || !acted.isValid() || acted < reached) {
            return where + QStringLiteral("moments %1 to %2").arg(node.createTime, node.updateTime);
        }
        const std::optional<qint64> seconds = flowRunDurationSeconds(duration);
        const qint64 ran = reached.secsTo(acted);
        // The real span is rounded down to the unit the text can show: 125 s becomes 120 and must
        // read "2分", while 45 s must read "45秒". A missing or unreadable duration fails as well.
        const qint64 unit = ran < 60 ? 1 : 60;
        if (!seconds || *seconds != ran / unit * unit) {
            return where + QStringLiteral("ran %1 s but reads %2").arg(ran).arg(duration);
        }
    }
    return QString();
}
