#pragma once

#include "core/list/desktop_admin_list_controller.h"
#include "features/system_config/menus/desktop_system_menu_api.h"

// The menus' filters: a name and a status, both empty for all.
struct SystemMenuQuery
{
    QString name;
    QString status;
    bool operator==(const SystemMenuQuery &other) const = default;
};

// The menus as one load reads them: every record, the whole tree at once.
struct SystemMenuList
{
    QList<SystemMenuRecord> rows;
    qint64 total = 0;
};

struct DesktopSystemMenuListTraits
{
    using Row = SystemMenuRecord;
    using Query = SystemMenuQuery;
    using Loaded = SystemMenuList;
    using Editor = SystemMenuEditor;
    static QString idOf(const Row &row) { return row.id(); }
};

extern template class DesktopAdminListController<DesktopSystemMenuListTraits>;

// The menu management state of one signed-in workspace over the administration list controller: the
// loaded records, the editor of the open form and the tree of a cascade deletion (a load of its own,
// gone with the form). While a write and its reload run (`isBusy`) no other load starts; the tree
// stays shown while it is read again after a write, so it keeps its place.
class DesktopSystemMenuController final : public DesktopAdminListController<DesktopSystemMenuListTraits>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemMenuController)

public:
    inline static const QString reloadForm = QStringLiteral("请重新加载菜单表单");
    inline static const QString reselect = QStringLiteral("请重新选择待删除菜单");

    explicit DesktopSystemMenuController(DesktopSystemMenuRepository repository, QObject *parent = nullptr);
    ~DesktopSystemMenuController() override;

    const DesktopSystemMenuRepository &repository() const { return m_repository; }
    const QList<SystemMenuRecord> &records() const { return rows(); }
    const std::optional<QList<SystemTreeNode>> &deletionTree() const { return m_deletionTree.value(); }
    const QString &appliedName() const { return query().name; }
    const QString &appliedStatus() const { return query().status; }
    const std::optional<QString> &deletionError() const { return m_deletionTree.error(); }
    bool isDeletionLoading() const { return m_deletionTree.isLoading(); }
    // Anything loaded, loading or open: what a suspension would clear.
    bool hasState() const;

    using DesktopAdminListController::apply;
    QCoro::Task<void> apply(QString name, QString status);
    // The editor of menu `id`, or of a new menu under `parentId` for an empty id.
    QCoro::Task<void> prepare(QString id, QString parentId = QStringLiteral("0"));
    // Saves the open form's values: StateError "请重新加载菜单表单" unless the form is the prepared one,
    // ArgumentError "请选择有效的上级菜单" for a parent the editor does not offer, the form's checks,
    // then the write; the form closes and the list reloads after it.
    QCoro::Task<void> save(SystemMenuForm form);
    QCoro::Task<void> prepareDeletion();
    // One loaded menu, or (cascade) menus of the deletion tree; StateError "请重新选择待删除菜单"
    // otherwise.
    QCoro::Task<void> remove(QStringList ids, bool cascade);

protected:
    QCoro::Task<Loaded> read(Query query, quint64 stamp) override;
    void formClosed() override { m_deletionTree.clear(); }

private:
    static QCoro::Task<void> runDeletion(QPointer<DesktopSystemMenuController> self);
    static QCoro::Task<Loaded> listed(QCoro::Task<QList<SystemMenuRecord>> reading);

    DesktopSystemMenuRepository m_repository;
    DesktopLatestLoad<QList<SystemTreeNode>> m_deletionTree;
};
