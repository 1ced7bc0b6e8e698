/*
 * Builds a flat, searchable list from the category tree, keyed by category id and titled by path,
 * then suspends until the dialog answers and turns its choice into one id.
 */
#include "features/workflow_admin/pages/desktop_workflow_category_picker.h"

#include "kit/dialogs/desktop_picker_dialog.h"

QCoro::Task<std::optional<QString>>
pickDesktopWorkflowCategoryParent(QWidget *context, QList<DesktopWorkflowCategoryNode> options,
                                  QString parentId)
{
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("workflow-category-parent-picker");
    spec.title = QStringLiteral("选择上级分类");
    spec.width = 480;
    spec.height = 452;
    for (const DesktopWorkflowCategoryRow &row : DesktopWorkflowCategoryRow::flatten(options)) {
        spec.entries.append({row.category.categoryId, row.path});
    }
    // A search that leaves nothing shows an empty list; the text is for a tree without categories.
    spec.emptyText = spec.entries.isEmpty() ? QStringLiteral("暂无可选分类") : QString();
    spec.searchHint = QStringLiteral("搜索分类");
    spec.searchTooltip = QStringLiteral("搜索分类");
    // A blank keyword trims to an empty text, which every path contains, so the whole list stays.
    spec.matches = [](const DesktopPickerEntry &entry, const QString &keyword) {
        return entry.title.toLower().contains(keyword.trimmed().toLower());
    };
    if (!parentId.isEmpty()) {
        spec.selected = {parentId};
    }
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    // A cancelled dialog and a choice without keys both end as no pick, so first() is not called
    // on an empty list.
    if (!chosen || chosen->keys.isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen->keys.first();
}
