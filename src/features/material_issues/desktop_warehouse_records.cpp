/*
 * Copies server records into the plain values the two forms work with, and back again for calls
 * that need the server's types. Display labels are made once, in fromRoot(), and dropped by
 * toRoot(), so the raw material type has to travel along unchanged. The project only goes one way
 * and adds a text for its picker.
 */
#include "features/material_issues/desktop_warehouse_records.h"

#include <QtCore/QStringList>

DesktopWarehouseProject DesktopWarehouseProject::fromRoot(const ProjectVo &project)
{
    DesktopWarehouseProject result;
    result.projectId = project.projectId;
    result.projectNo = project.projectNo;
    result.projectName = project.projectName;
    result.clientName = project.clientName;
    result.clientPrincipal = project.clientPrincipal;
    result.projectManagerId = project.projectManagerId;
    result.projectManagerName = project.projectManagerName;
    return result;
}

QString DesktopWarehouseProject::pickerDetails() const
{
    QStringList parts;
    // The order is fixed: client, then manager. Trimming only decides whether a part counts, and
    // the text itself is added untrimmed. A client "A" with a manager of spaces gives "A" without
    // a separator, and two missing parts give an empty string.
    for (const std::optional<QString> &part : {clientName, projectManagerName}) {
        if (part && !part->trimmed().isEmpty()) {
            parts.append(*part);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

DesktopOutboundMaterial DesktopOutboundMaterial::fromRoot(const MaterialOptionVo &option)
{
    DesktopOutboundMaterial material;
    material.materialId = option.materialId;
    material.materialName = option.materialName;
    material.unitName = option.unitName;
    material.materialType = option.materialType;
    // The match is exact and case-sensitive, so "Consumable" falls through to the last branch and
    // is shown as it stands.
    if (option.materialType == QLatin1String("consumable")) {
        material.materialTypeLabel = QStringLiteral("消耗品");
    } else if (option.materialType == QLatin1String("reusable")) {
        material.materialTypeLabel = QStringLiteral("可重复使用");
    } else {
        material.materialTypeLabel =
            option.materialType.isEmpty() ? QStringLiteral("-") : option.materialType;
    }
    material.standardPrice = option.standardPrice;
    material.safeStock = option.safeStock;
    return material;
}

MaterialOptionVo DesktopOutboundMaterial::toRoot() const
{
    // The label stays behind because it can be derived again from materialType; a new field has to
    // be added here and in fromRoot() to survive the round trip.
    MaterialOptionVo option;
    option.materialId = materialId;
    option.materialName = materialName;
    option.unitName = unitName;
    option.materialType = materialType;
    option.standardPrice = standardPrice;
    option.safeStock = safeStock;
    return option;
}

DesktopReturnableMaterial DesktopReturnableMaterial::fromRoot(const MaterialReturnableItemVo &item)
{
    DesktopReturnableMaterial material;
    material.materialId = item.materialId;
    material.materialName = item.materialName;
    material.unitName = item.unitName;
    // The item supplies its own label here, so the wording for a code can differ from the one the
    // outbound mapping gives.
    material.materialTypeLabel = item.materialTypeLabel();
    material.materialType = item.materialType;
    material.availableReturnQuantity = item.availableReturnQuantity;
    material.unitPrice = item.unitPrice;
    return material;
}

MaterialReturnableItemVo DesktopReturnableMaterial::toRoot() const
{
    MaterialReturnableItemVo item;
    item.materialId = materialId;
    item.materialName = materialName;
    item.unitName = unitName;
    item.materialType = materialType;
    item.availableReturnQuantity = availableReturnQuantity;
    item.unitPrice = unitPrice;
    return item;
}
