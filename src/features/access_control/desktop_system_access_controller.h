#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "features/access_control/desktop_system_access_repository.h"

#include <QtCore/QPointer>

#include <optional>

// The state of one users or roles page: the applied query, the loaded page, the one editor form that
// may be open, and every change run through one guarded step (busy, the change, the form closed, the
// list reloaded). Loads are stamped by their holders and changes with the generation, so a late answer
// changes nothing.
class DesktopSystemAccessController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemAccessController)

public:
    // A change starts when called; the controller awaits it.
    using Change = std::function<QCoro::Task<void>()>;

    inline static const QString cannotSave = QStringLiteral("当前无法保存");
    inline static const QString reselect = QStringLiteral("请重新选择记录");
    inline static const QString reloadForm = QStringLiteral("请重新加载表单");

    explicit DesktopSystemAccessController(DesktopSystemAccessRepository repository,
                                           QObject *parent = nullptr);
    ~DesktopSystemAccessController() override;

    const DesktopSystemAccessRepository &repository() const { return m_repository; }
    SystemAccessKind kind() const { return m_repository.kind(); }
    const SystemAccessQuery &query() const { return m_query; }
    const QList<SystemAccessRecordPtr> &rows() const { return m_rows; }
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_list.isLoading(); }
    bool isBusy() const { return m_busy; }
    bool isFormLoading() const { return m_editor.isLoading(); }
    bool isFormOpen() const { return m_formOpen; }
    bool editsDataScope() const { return m_dataScope; }
    const QString &formId() const { return m_formId; }
    const std::optional<QString> &error() const { return m_list.error(); }
    const std::optional<QString> &formError() const { return m_editor.error(); }
    const std::optional<SystemAccessEditor> &editor() const { return m_editor.value(); }
    int generation() const { return m_generation; }
    quint64 listTicket() const { return m_list.latest(); }
    quint64 formTicket() const { return m_editor.latest(); }
    // Nothing loaded, nothing running: a suspension would change nothing.
    bool isIdleAndEmpty() const;

    QCoro::Task<void> load();
    // ArgumentError "分页参数无效" for an invalid query, which changes nothing.
    QCoro::Task<void> apply(SystemAccessQuery query);
    QCoro::Task<void> prepare(QString id, bool dataScope);
    QCoro::Task<void> save(SystemAccessForm form);
    // The guarded change step; the change's failure passes to the caller.
    QCoro::Task<void> mutate(Change change, QStringList deleted = {});
    QCoro::Task<void> remove(QStringList ids);
    QCoro::Task<void> status(SystemAccessRecordPtr record);
    // Does not notify.
    void closeForm();
    void suspend();
    void dispose() override;

private:
    static QCoro::Task<void> runLoad(QPointer<DesktopSystemAccessController> self);
    static QCoro::Task<void> runPrepare(QPointer<DesktopSystemAccessController> self, QString id,
                                        bool dataScope);
    static QCoro::Task<void> runMutate(QPointer<DesktopSystemAccessController> self, Change change,
                                       QStringList deleted);
    bool canPick() const;

    DesktopSystemAccessRepository m_repository;
    SystemAccessQuery m_query;
    QList<SystemAccessRecordPtr> m_rows;
    qint64 m_total = 0;
    bool m_busy = false;
    // The page's load (its rows kept above).
    DesktopLatestLoad<SystemAccessPage<SystemAccessRecordPtr>> m_list;
    // The editor of the open form.
    DesktopLatestLoad<SystemAccessEditor> m_editor;
    bool m_disposed = false;
    bool m_formOpen = false;
    bool m_dataScope = false;
    // Not a load: what a change started before a suspension or the disposal may still do.
    int m_generation = 0;
    QString m_formId;
};
