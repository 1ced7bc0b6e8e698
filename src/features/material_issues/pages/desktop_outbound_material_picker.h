#pragma once

#include "features/material_issues/desktop_warehouse_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>

#include <optional>

class QWidget;
struct DesktopPickerSpec;

// A material chosen in the outbound picker with its quantity, trimmed.
struct DesktopOutboundMaterialPick
{
    DesktopOutboundMaterial material;
    QString quantity;
};

// The outbound form's material chooser as a definition over the kit's picker (900 × 560): a name
// search, "仅看已选", one row per material with its tick and quantity, and "加入明细", which refuses a
// chosen material without a quantity above 0.
DesktopPickerSpec desktopOutboundMaterialPickerSpec(const QList<DesktopOutboundMaterial> &materials,
                                                    const QHash<QString, QString> &quantities);

// Shows the picker over the context; the picks in option order when "加入明细" closed it, none otherwise.
QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>>
showDesktopOutboundMaterialPicker(QWidget *context, QList<DesktopOutboundMaterial> materials,
                                  QHash<QString, QString> quantities);
