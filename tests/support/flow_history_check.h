#pragma once

#include "features/approvals/todo/models/flow_history_vo.h"

#include <QtCore/QString>

#include <optional>

// The seconds a node's "runDuration" text stands for ("2天3小时5分", "1小时", "45分", "12秒"); none
// for a text of another form.
std::optional<qint64> flowRunDurationSeconds(const QString &text);

// What is wrong with a flow's history, empty when it reads as the service keeps one: the first node
// is the application (node code "apply", passed, no duration); each later node was reached when the
// one before it was acted on; a node acted on carries its moment and the duration between the two
// (to the minute, or the second under a minute); a waiting node none; every status is one the
// history knows ("pass", "back", "reject", "skip", "waiting", "copy", "delegate"). A flow that
// ended ("finish", "cancel") has no waiting node; a returned one ("back") waits only for its
// applicant.
QString flowHistoryFault(const FlowHistoryListVo &history, const QString &flowStatus = QString());
