#pragma once

#include "features/system_config/tools/desktop_system_tools_api.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class QWidget;

// What the system tools pages show of a record: the cell text of each key, the options of each select
// and the detail dialog's fields, over the dictionaries the kind's controller loaded.
namespace SystemToolsDisplay {
using Option = QPair<QString, QString>;

inline const QString empty = QStringLiteral("—");
inline const QString maskedSecret = QStringLiteral("••••••••");
inline const QString pushNote = QStringLiteral("受理成功表示极光已接收发送请求，不代表用户一定已看到通知。");
inline const QString noDetail = QStringLiteral("没有可显示的详情");

// The options of a select or a label lookup by its key; none for a dictionary not loaded.
QList<Option> options(SystemToolsKind kind, const QString &key, const SystemToolsChoices &choices);
// The cell text of the key: "—" for an empty value, the secret masked, labels from the dictionaries
// and the fixed maps with their "未知…" fallbacks, any other value as the service sent it.
QString cell(const SystemToolsRecord &record, const QString &key, const SystemToolsChoices &choices);
// The detail's fields: the kind's columns, then its further fields.
QList<Option> detailFields(SystemToolsKind kind);
// The detail's body: "没有可显示的详情" without a record, else (the push note first for push records)
// one selectable field per detail field.
QWidget *detailBody(const SystemToolsRecord *record, const SystemToolsChoices &choices);
} // namespace SystemToolsDisplay
