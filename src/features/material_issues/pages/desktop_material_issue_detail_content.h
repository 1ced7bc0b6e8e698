#pragma once

#include "features/material_issues/material_issue_detail_vo.h"

class QWidget;

// The body of the material issue detail dialog: the project section (with the inbound note), the lines
// with their total, the remark, and the approval section under a divider when one is given.
QWidget *buildDesktopMaterialIssueDetailContent(const MaterialIssueDetailVo &detail,
                                                QWidget *approvalSection);
