#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/system_config/directory/desktop_system_directory_api.h"

#include <QtCore/QPointer>

#include <functional>
#include <optional>

// The list state of one directory kind for the life of the signed-in workspace: the applied query, the
// current page (every department), the one form that may be open with its editor, and one save, delete
// or cache refresh at a time, each closing the form and reloading the page (one page back when the last
// rows of a later page went, except for departments). Loads, forms and writes are stamped, so a late
// answer, or one after a suspension or disposal, changes nothing.
//
// Refusals by state: "请重新选择当前记录", "当前有操作正在进行", "请等待当前操作完成",
// "当前页面不支持刷新缓存", "请重新加载表单", "字典类型已变化"; the form's own: "请选择有效公告类型和状态",
// "请选择有效上级部门", "请选择有效归属部门".
class DesktopSystemDirectoryController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemDirectoryController)

public:
    using Change = std::function<QCoro::Task<void>()>;

    explicit DesktopSystemDirectoryController(DesktopSystemDirectoryRepository repository,
                                              QObject *parent = nullptr);
    ~DesktopSystemDirectoryController() override;

    const DesktopSystemDirectoryRepository &repository() const { return m_repository; }
    SystemDirectoryKind kind() const { return m_repository.kind(); }
    const SystemAccessQuery &query() const { return m_query; }
    const QList<SystemDirectoryRecord> &rows() const { return m_rows; }
    const SystemDirectoryRecord *rowWithId(const QString &id) const;
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_list.isLoading(); }
    bool isBusy() const { return m_busy; }
    bool isEditorLoading() const { return m_editor.isLoading(); }
    bool isFormOpen() const { return m_formOpen; }
    const QString &openRecordId() const { return m_openId; }
    const std::optional<QString> &error() const { return m_list.error(); }
    const std::optional<QString> &formError() const { return m_editor.error(); }
    const std::optional<SystemDirectoryEditor> &editor() const { return m_editor.value(); }
    // The query's "dictType" filter.
    QString dictionaryType() const;
    // False only for dictionary data without a chosen type: it then loads nothing.
    bool isAvailable() const;
    // Nothing loaded, nothing running: a suspension would change nothing.
    bool isIdleAndEmpty() const;
    quint64 loadGeneration() const { return m_list.latest(); }
    // Moves on with every suspension and disposal: work started before it no longer counts.
    int epoch() const { return m_epoch; }

    QCoro::Task<void> load();
    // The query's own refusal before anything changes.
    QCoro::Task<void> apply(SystemAccessQuery query);
    QCoro::Task<void> remove(QStringList ids);
    QCoro::Task<void> selectDictionary(QString dictType);
    QCoro::Task<void> refreshCache();
    QCoro::Task<void> prepare(QString id, QString parent);
    QCoro::Task<void> save(SystemDirectoryForm form);
    // The guarded write: the change's failure reaches the caller; `deleted` lets a page that lost its
    // last rows step back.
    QCoro::Task<void> mutate(Change change, QStringList deleted = {});
    // Does not notify.
    void closeForm();
    void suspend();
    void dispose() override;

private:
    static QCoro::Task<void> runLoad(QPointer<DesktopSystemDirectoryController> self);
    static QCoro::Task<void> runMutate(QPointer<DesktopSystemDirectoryController> self, Change change,
                                       QStringList deleted);
    static QCoro::Task<void> runPrepare(QPointer<DesktopSystemDirectoryController> self, QString id,
                                        QString parent);

    DesktopSystemDirectoryRepository m_repository;
    SystemAccessQuery m_query;
    QList<SystemDirectoryRecord> m_rows;
    qint64 m_total = 0;
    bool m_busy = false;
    // The page's load (its rows kept above) and the open form's editor.
    DesktopLatestLoad<SystemDirectoryPage> m_list;
    DesktopLatestLoad<SystemDirectoryEditor> m_editor;
    bool m_disposed = false;
    bool m_formOpen = false;
    // Not a load: what a write started before a suspension or the disposal may still do.
    int m_epoch = 0;
    QString m_openId;
};
