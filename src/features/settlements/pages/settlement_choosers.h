#pragma once

#include "features/settlements/desktop_settlement_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class QWidget;

// The settlement form's choosers, each a definition over the kit's picker.

// "选择项目": the loaded projects filtered as typed by name and client (lower case), the chosen one
// marked; none when cancelled.
QCoro::Task<std::optional<DesktopSettlementProject>>
pickSettlementProject(QWidget *context, QList<DesktopSettlementProject> projects, QString selectedId);

// One of the labelled options under the title, the current one marked; its place, none when
// cancelled.
struct SettlementOption
{
    QString key;
    QString label;
    QString detail = {};
};
QCoro::Task<std::optional<int>> pickSettlementOption(QWidget *context, QString objectName, QString title,
                                                     QList<SettlementOption> options, QString selectedKey);

// The detail dialog of an automatic cost ("人工成本明细"): the pending lines as they arrive, their
// failure or "暂无明细".
void showSettlementCostDetail(QWidget *context, const QString &title,
                              QCoro::Task<QList<DesktopSettlementCostDetail>> pending);
