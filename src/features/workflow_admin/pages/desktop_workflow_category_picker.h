#pragma once

#include "features/workflow_admin/desktop_workflow_category_records.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <optional>

class QWidget;

// The parent picker of the category form, "选择上级分类": every category of the tree by its path, the
// edited one and those below it included (the save refuses them), a search "搜索分类" keeping the paths
// that hold the trimmed text in any case, the chosen parent marked; "暂无可选分类" only while the tree
// holds no category at all. Completes with the picked id, none when cancelled.
QCoro::Task<std::optional<QString>>
pickDesktopWorkflowCategoryParent(QWidget *context, QList<DesktopWorkflowCategoryNode> options,
                                  QString parentId);
