#pragma once

#include "core/decimal.h"
#include "core/forms/form_submit_result.h"
#include "features/material_issues/material_issue_bo.h"
#include "features/material_issues/material_option_vo.h"
#include "features/material_issues/material_returnable_item_vo.h"
#include "features/projects/project_vo.h"

#include <QtCore/QString>

#include <optional>

// The project a material issue form is made for.
struct DesktopWarehouseProject
{
    QString projectId;
    std::optional<QString> projectNo;
    QString projectName;
    std::optional<QString> clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerName;

    static DesktopWarehouseProject fromRoot(const ProjectVo &project);

    // The client and the project manager that are not blank, joined by " · ": the second line of the
    // project picker.
    QString pickerDetails() const;

    friend bool operator==(const DesktopWarehouseProject &, const DesktopWarehouseProject &) = default;
};

// Who applies: the applicant's name and department as the profile gives them.
struct WarehouseApplicant
{
    QString name;
    QString departmentName;
};

// A material the outbound form may issue.
struct DesktopOutboundMaterial
{
    QString materialId;
    QString materialName;
    QString unitName;
    QString materialTypeLabel;
    QString materialType;
    Decimal standardPrice;
    Decimal safeStock;

    // The label: "消耗品", "可重复使用", another code itself, "-" without one.
    static DesktopOutboundMaterial fromRoot(const MaterialOptionVo &option);
    MaterialOptionVo toRoot() const;

    friend bool operator==(const DesktopOutboundMaterial &, const DesktopOutboundMaterial &) = default;
};

// A material the inbound form may return.
struct DesktopReturnableMaterial
{
    QString materialId;
    QString materialName;
    QString unitName;
    QString materialTypeLabel;
    QString materialType;
    Decimal availableReturnQuantity;
    Decimal unitPrice;

    // The label of the returnable item ("复用品", "消耗品" or the code).
    static DesktopReturnableMaterial fromRoot(const MaterialReturnableItemVo &item);
    MaterialReturnableItemVo toRoot() const;

    friend bool operator==(const DesktopReturnableMaterial &, const DesktopReturnableMaterial &) = default;
};

// One row of the inbound form.
struct DesktopInboundLine
{
    DesktopReturnableMaterial material;
    Decimal quantity;
    std::optional<QString> remark;
};

// One row of the outbound form.
struct DesktopOutboundLine
{
    DesktopOutboundMaterial material;
    Decimal quantity;
    std::optional<QString> remark;
};

// The request a form sends.
struct DesktopWarehouseDraft
{
    MaterialIssueBo body;
};

using DesktopWarehouseSubmitResult = FormSubmitResult;
