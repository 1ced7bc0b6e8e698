#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/system_config/menus/desktop_system_menu_api.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

// The menu management state of one signed-in workspace: the loaded records, the editor of the open
// form, the tree of a cascade deletion, and the write in progress with the reload after it. Each load
// is stamped; a reply after a newer load, a suspension, a closed form or the disposal changes nothing.
// While a write and its reload run (`isBusy`) no other load starts.
class DesktopSystemMenuController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemMenuController)

public:
    inline static const QString reloadForm = QStringLiteral("请重新加载菜单表单");
    inline static const QString reselect = QStringLiteral("请重新选择待删除菜单");

    explicit DesktopSystemMenuController(DesktopSystemMenuRepository repository, QObject *parent = nullptr);
    ~DesktopSystemMenuController() override;

    const DesktopSystemMenuRepository &repository() const { return m_repository; }
    const QList<SystemMenuRecord> &records() const { return m_records; }
    const std::optional<SystemMenuEditor> &editor() const { return m_editor.value(); }
    const std::optional<QList<SystemTreeNode>> &deletionTree() const { return m_deletionTree.value(); }
    const QString &appliedName() const { return m_appliedName; }
    const QString &appliedStatus() const { return m_appliedStatus; }
    const std::optional<QString> &error() const { return m_list.error(); }
    const std::optional<QString> &formError() const { return m_editor.error(); }
    const std::optional<QString> &deletionError() const { return m_deletionTree.error(); }
    bool isLoading() const { return m_list.isLoading(); }
    bool isFormLoading() const { return m_editor.isLoading(); }
    bool isDeletionLoading() const { return m_deletionTree.isLoading(); }
    bool isBusy() const { return m_busy; }
    bool isFormOpen() const { return m_formOpen; }
    // Anything loaded, loading or open: what a suspension would clear.
    bool hasState() const;

    // The current filters again; nothing while busy.
    QCoro::Task<void> load();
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
    // Forgets the form and the deletion tree; does not notify.
    void closeForm();
    // Empties the list and closes the form and the deletion, keeping the filters.
    void suspend();
    void dispose() override;

private:
    static QCoro::Task<void> runLoad(QPointer<DesktopSystemMenuController> self);
    static QCoro::Task<void> runPrepare(QPointer<DesktopSystemMenuController> self, QString id,
                                        QString parentId);
    static QCoro::Task<void> runDeletion(QPointer<DesktopSystemMenuController> self);
    static QCoro::Task<void> mutate(QPointer<DesktopSystemMenuController> self,
                                    std::function<QCoro::Task<void>()> write);
    void notify();

    DesktopSystemMenuRepository m_repository;
    QList<SystemMenuRecord> m_records;
    QString m_appliedName;
    QString m_appliedStatus;
    // The list's load (its records kept above), the open form's editor and the cascade's tree.
    DesktopLatestLoad<QList<SystemMenuRecord>> m_list;
    DesktopLatestLoad<SystemMenuEditor> m_editor;
    DesktopLatestLoad<QList<SystemTreeNode>> m_deletionTree;
    bool m_busy = false;
    bool m_disposed = false;
    bool m_formOpen = false;
    // Not a load: what a write started before a suspension or the disposal may still do.
    quint64 m_mutationGeneration = 0;
};
