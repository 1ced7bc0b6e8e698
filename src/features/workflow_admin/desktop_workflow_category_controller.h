#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/list/desktop_list_controller_base.h"
#include "features/workflow_admin/desktop_workflow_category_api.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The workflow category tree of one signed-in main screen, for its page and its form dialog: the tree
// of the applied name (a failed reload keeps the tree before beside its error), the form prepared for
// the open dialog with the whole tree as its parent choices, and one save or delete at a time, which
// closes the form and reloads the tree. Only the load started last counts, none after a save or delete
// started, a suspend or the disposal. It checks no right: the page asks them at each use.
//
// Refusals before anything is sent: "当前无法删除，请刷新列表" (a category not in the tree, or while
// loading, busy or closed), "当前无法保存，请重新加载表单" (no form open and read, another category's
// form, busy or closed), the form's own rules, and ArgumentError "上级分类不能是当前分类或其下级分类"
// for a parent the category itself holds.
class DesktopWorkflowCategoryController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowCategoryController)

public:
    // Over the management realm's client.
    explicit DesktopWorkflowCategoryController(QObject *parent = nullptr);
    explicit DesktopWorkflowCategoryController(DesktopWorkflowCategoryRepository repository,
                                               QObject *parent = nullptr);
    ~DesktopWorkflowCategoryController() override;

    const QString &appliedName() const { return m_appliedName; }
    const QList<DesktopWorkflowCategoryNode> &nodes() const;
    bool isLoading() const { return m_tree.isLoading(); }
    const std::optional<QString> &error() const { return m_tree.error(); }
    // The form of the open dialog once prepared, and the whole tree as its parent choices.
    std::optional<DesktopWorkflowCategoryForm> form() const;
    const QList<DesktopWorkflowCategoryNode> &parentOptions() const;
    bool isFormOpen() const { return m_formOpen; }
    bool isFormLoading() const { return m_form.isLoading(); }
    const std::optional<QString> &formError() const { return m_form.error(); }
    bool isBusy() const { return m_busy; }
    bool isClosed() const { return isDisposed(); }
    // Holds nothing and runs nothing: suspending would change nothing.
    bool isIdleAndEmpty() const;
    // Whether some category of the tree, at any depth, has the id.
    bool holds(const QString &categoryId) const;

    // The applied name's tree again; nothing while a save or delete runs. Never throws.
    QCoro::Task<void> load();
    // The tree of that name, emptied meanwhile; nothing while closed or busy. Never throws.
    QCoro::Task<void> apply(QString name);
    QCoro::Task<void> remove(QString categoryId);
    // The parent choices and the form of the category (a new one under the parent without an id).
    // Never throws.
    QCoro::Task<void> prepareForm(QString categoryId, QString parentId);
    // An update of a form with an id, else a create.
    QCoro::Task<void> save(DesktopWorkflowCategoryForm form);
    // Forgets the form and a preparation in flight, without notifying.
    void closeForm();
    // Forgets the tree, the form and every answer in flight; a save or delete running ends without
    // its reload.
    void suspend();
    void dispose() override;

private:
    struct Prepared
    {
        QList<DesktopWorkflowCategoryNode> options;
        DesktopWorkflowCategoryForm form;
    };

    QCoro::Task<void> loadTree();
    QCoro::Task<void> mutate(std::function<QCoro::Task<void>()> action);

    DesktopWorkflowCategoryRepository m_repository;
    QString m_appliedName;
    DesktopLatestLoad<QList<DesktopWorkflowCategoryNode>> m_tree;
    DesktopLatestLoad<Prepared> m_form;
    DesktopRequestStamp m_mutation;
    bool m_formOpen = false;
    bool m_busy = false;
};
