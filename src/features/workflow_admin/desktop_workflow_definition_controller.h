#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/list/desktop_list_controller.h"
#include "features/workflow_admin/desktop_workflow_definition_api.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

using DesktopWorkflowDefinitionListController =
    DesktopListController<DesktopWorkflowDefinition, DesktopWorkflowDefinitionQuery,
                          DesktopWorkflowDefinition>;

// The workflow definitions of one signed-in main screen on the shared list controller: the applied
// query (a new one empties the page at once; a reload keeps the rows until its reply, a failed one
// keeps them beside its error), the definition opened from the page (`selected`, one of its rows), the
// category options read beside, and one delete at a time, which takes the deleted rows off the page
// (and steps back from a page it emptied) before the reload. Nothing is read without the read check,
// and a reply read after it failed is dropped.
//
// Refusals of a delete, before anything is sent: "当前无法删除，请刷新后重试" (loading, deleting or
// disposed), "会话或读取权限已变化", "当前无删除权限" (asked again just before the request),
// ArgumentError "ids" (none, a blank one, one holding ","), "所选流程已不在当前页，请刷新后重试".
class DesktopWorkflowDefinitionController final : public DesktopWorkflowDefinitionListController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowDefinitionController)

public:
    using Check = std::function<bool()>;

    DesktopWorkflowDefinitionController(Check canDelete, Check canRead,
                                        std::shared_ptr<const DesktopWorkflowDefinitionRepository> repository,
                                        QObject *parent = nullptr);
    ~DesktopWorkflowDefinitionController() override;

    bool canRead() const;
    bool canDelete() const;

    // The opened definition while its row is on the page.
    std::optional<DesktopWorkflowDefinition> selected() const { return shownRow(); }
    const QList<DesktopWorkflowCategoryOption> &categories() const;
    bool isCategoriesLoading() const { return m_categories.isLoading(); }
    const std::optional<QString> &categoryError() const { return m_categories.error(); }

    QCoro::Task<void> load() override;
    // The category options again; a failure keeps the options read before. Never throws.
    QCoro::Task<void> loadCategories();
    // Opens the row of the page with the id; nothing while loading or deleting, or for another id.
    void select(const QString &id);

    QCoro::Task<void> remove(QString id) override;
    // The ids without repeats (the first kept).
    QCoro::Task<void> removeMany(QStringList ids) override;

protected:
    QCoro::Task<Result> fetchPage(DesktopWorkflowDefinitionQuery query) override;
    QCoro::Task<DesktopWorkflowDefinition> fetchDetail(QString id) override;
    QCoro::Task<void> fetchRemoval(QStringList ids, bool single) override;
    QString idOf(const DesktopWorkflowDefinition &row) const override { return row.id; }
    QString detailIdOf(const DesktopWorkflowDefinition &detail) const override { return detail.id; }
    // Page 1 of published definitions at the current page size, no name and no category.
    DesktopWorkflowDefinitionQuery initialQuery() const override;
    bool emptiesPageOnApply() const override { return true; }
    bool keepsReplies() const override { return canRead(); }

private:
    QCoro::Task<void> removeChecked(QStringList ids, bool single);
    // StateError "会话或读取权限已变化" or "当前无删除权限" unless the delete may go.
    void authorizeDelete() const;

    Check m_canDelete;
    Check m_canRead;
    std::shared_ptr<const DesktopWorkflowDefinitionRepository> m_repository;
    DesktopLatestLoad<QList<DesktopWorkflowCategoryOption>> m_categories;
};
