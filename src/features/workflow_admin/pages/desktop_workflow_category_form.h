#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class ChangeNotifier;
class DesktopModalRoute;
class DesktopWorkflowCategoryController;
class QWidget;

// What the category page asks of its form dialog.
struct DesktopWorkflowCategoryFormRequest
{
    QPointer<DesktopWorkflowCategoryController> controller;
    // Empty for a new category, then under `parentId` (empty: none chosen yet).
    QString categoryId;
    QString parentId;
    // "添加流程分类" or "修改流程分类".
    QString title;
    // The page is still shown and its create (new) or edit right holds.
    std::function<bool()> saveAllowed;
    // Raised when the page's rights may have changed.
    QPointer<ChangeNotifier> accessRevision;
    // Told the dialog's route once it is shown.
    std::function<void(DesktopModalRoute *route)> opened;
};

// The category form over the kit's load-edit-submit dialog, 500 wide: it prepares the controller's form
// (a failure shown with its retry), then the parent ("上级分类", chosen in the picker of the whole tree,
// "上级分类未在选项中返回" for a parent the tree lacks, "请选择上级分类" without one), the name
// ("category-name") and the order ("category-order"), "当前没有保存权限" while the right is gone. "确定"
// stands first; an order that is no number of at least 0 is refused with "排序必须为不小于 0 的数字"
// before anything is sent, a refused save keeps the values with the failure's text form, and closing
// a changed form asks first. Completes once the dialog has closed; the page closes the controller's
// form then.
QCoro::Task<void> showDesktopWorkflowCategoryForm(QWidget *context,
                                                  DesktopWorkflowCategoryFormRequest request);
