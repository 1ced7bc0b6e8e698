/*
 * Drives one system tools list page: loads rows and dictionary choices, guards the actions on rows
 * and the client form, and passes the work to the repository. A load goes from read to fetch,
 * which carries page and choices in one Loaded. Actions on rows first pass through selected, and
 * their synchronous refusals come back as failed tasks instead of exceptions thrown at the caller.
 * Writes run through the list base's mutate, while download and exportList go straight to the
 * repository. saveClient depends on a form opened earlier through prepare.
 */
#include "features/system_config/tools/desktop_system_tools_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/list/desktop_admin_list_controller_bodies.h"

#include <QtCore/QSet>

template class DesktopAdminListController<DesktopSystemToolsListTraits>;

DesktopSystemToolsController::DesktopSystemToolsController(SystemToolsKind kind,
                                                           DesktopSystemToolsRepository repository,
                                                           QObject *parent)
    : DesktopAdminListController(
          SystemAccessQuery(),
          {.busyRefusal = runningText, .stepsBack = false, .keepsTotalWhileLoading = true}, parent)
    , m_kind(kind)
    , m_repository(std::move(repository))
{}

DesktopSystemToolsController::~DesktopSystemToolsController() = default;

// Returns a reference, so without an editor it has to refer to something that outlives the call:
// the static null record. Callers test the result for null.
const SystemToolsRecordPtr &DesktopSystemToolsController::form() const
{
    static const SystemToolsRecordPtr none;
    return editor() ? *editor() : none;
}

// Work in progress counts as well as data: a running load or an open form is enough, even with no
// rows.
bool DesktopSystemToolsController::holdsAnything() const
{
    return !rows().isEmpty() || !m_choices.isEmpty() || isLoading() || isFormLoading() || form() ||
           isFormOpen();
}

QCoro::Task<DesktopSystemToolsController::Loaded> DesktopSystemToolsController::read(Query query,
                                                                                     quint64 stamp)
{
    return fetch(this, std::move(query), stamp);
}

// Static, with a guarded pointer, because the controller can be destroyed while a request is
// pending. Repository and kind are copied before the first co_await, and self is tested again
// before it is used after it.
QCoro::Task<DesktopSystemToolsController::Loaded>
DesktopSystemToolsController::fetch(QPointer<DesktopSystemToolsController> self, Query query, quint64 stamp)
{
    const DesktopSystemToolsRepository repository = self->m_repository;
    const SystemToolsKind kind = self->m_kind;
    Loaded loaded;
    // Assigns only the page part of Loaded; the choices stay empty until the second request fills
    // them.
    static_cast<SystemToolsPage &>(loaded) = co_await repository.list(kind, query);
    // A load that no longer counts, or whose controller is gone, skips the dictionary request and
    // returns with empty choices. If the dictionaries fail, the exception leaves fetch and the
    // page already read is lost with it.
    if (self && self->loadCounts(stamp)) {
        loaded.choices = co_await repository.choices(kind);
    }
    co_return loaded;
}

// Throws unless the list is idle, free of errors and every record is a current row. An empty
// selection, a null record or a repeated id is refused too: for two records with id "7", the
// second finds "7" already in ids and the whole selection fails.
void DesktopSystemToolsController::selected(const QList<SystemToolsRecordPtr> &records) const
{
    bool acceptable = !isDisposed() && !isBusy() && !isLoading() && !error() && !records.isEmpty();
    QSet<QString> ids;
    for (const SystemToolsRecordPtr &record : records) {
        acceptable = acceptable && record && rows().contains(record) && !ids.contains(record->id());
        if (record) {
            ids.insert(record->id());
        }
    }
    if (!acceptable) {
        throw StateError(reselectText);
    }
}

QCoro::Task<void> DesktopSystemToolsController::remove(QList<SystemToolsRecordPtr> records)
{
    QStringList ids;
    try {
        selected(records);
        for (const SystemToolsRecordPtr &record : std::as_const(records)) {
            ids.append(record->id());
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemToolsRepository repository = m_repository;
    const SystemToolsKind kind = m_kind;
    // The lambda captures copies and not this, so the request itself does not rely on the
    // controller staying alive.
    return mutate([repository, kind, ids] { return repository.remove(kind, ids); });
}

// Needs no selection, but refuses in the same busy, loading and error states as selected. Only the
// kind is sent on, so the current filters do not narrow what is cleared.
QCoro::Task<void> DesktopSystemToolsController::clean()
{
    if (isDisposed() || isBusy() || isLoading() || error()) {
        return refusedTask(QStringLiteral("请先刷新列表"));
    }
    const DesktopSystemToolsRepository repository = m_repository;
    const SystemToolsKind kind = m_kind;
    return mutate([repository, kind] { return repository.clean(kind); });
}

QCoro::Task<void> DesktopSystemToolsController::unlock(SystemToolsRecordPtr record)
{
    QString userName;
    try {
        selected({record});
        userName = record->text(QStringLiteral("userName"));
        if (userName.isEmpty()) {
            throw ArgumentError(QStringLiteral("userName"), QStringLiteral("此记录没有用户名称"));
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemToolsRepository repository = m_repository;
    return mutate([repository, userName] { return repository.unlock(userName); });
}

QCoro::Task<void> DesktopSystemToolsController::status(SystemToolsRecordPtr record)
{
    QString next;
    try {
        selected({record});
        const QString now = record->text(QStringLiteral("status"));
        // Only the two known values can be toggled, "0" to "1" and "1" to "0"; an empty or other
        // value is refused instead of being guessed.
        if (now != QStringLiteral("0") && now != QStringLiteral("1")) {
            throw ArgumentError(QStringLiteral("status"), QStringLiteral("客户端状态未知，请刷新"), now);
        }
        next = now == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemToolsRepository repository = m_repository;
    return mutate([repository, record, next] { return repository.status(record, next); });
}

QCoro::Task<QByteArray> DesktopSystemToolsController::download(SystemToolsRecordPtr record)
{
    try {
        selected({record});
    } catch (...) {
        return failedTask<QByteArray>(std::current_exception());
    }
    return m_repository.download(record->text(QStringLiteral("ossId")));
}

QCoro::Task<QByteArray> DesktopSystemToolsController::exportList()
{
    return m_repository.exportList(m_kind, query());
}

QCoro::Task<void> DesktopSystemToolsController::prepare(SystemToolsRecordPtr record)
{
    const DesktopSystemToolsRepository repository = m_repository;
    const SystemToolsKind kind = m_kind;
    // A new client is prepared under an empty id, the same convention saveClient relies on when it
    // matches the form to the opened record.
    return prepareWith(record ? record->id() : QString(), [repository, kind, record] {
        // A log's row is the whole record; a new client has none.
        if (!record || kind == SystemToolsKind::operationLogs) {
            return completedTask(record);
        }
        return repository.detail(kind, record->id());
    });
}

QCoro::Task<void> DesktopSystemToolsController::saveClient(SystemClientForm form)
{
    try {
        const QString reopen = QStringLiteral("请重新打开客户端表单");
        if (isDisposed() || isBusy() || !isFormOpen() || isFormLoading() || formError()) {
            throw StateError(reopen);
        }
        const QString id = form.text(QStringLiteral("id"));
        // The submitted form must belong to the record that was opened: id "5" passes only if
        // record "5" is open, and an empty id only if no record is.
        if (id != (this->form() ? this->form()->id() : QString())) {
            throw StateError(reopen);
        }
        // With a non-empty id that matched above, the opened record cannot be null here, so the
        // loop dereferences it without a test. A new client skips the comparison and may set all
        // three fields.
        if (!id.isEmpty()) {
            for (const char *key : {"clientKey", "clientSecret", "clientId"}) {
                if (form.text(QString::fromLatin1(key)) != this->form()->text(QString::fromLatin1(key))) {
                    throw ArgumentError(QString::fromLatin1(key), QStringLiteral("客户端身份与密钥不可修改"));
                }
            }
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemToolsRepository repository = m_repository;
    return mutate([repository, form] { return repository.saveClient(form); });
}

namespace {

// Drops the resulting list so that mutate gets a task without a value; callers follow the entries
// through onChanged. Parameters are taken by value because the coroutine keeps them in its own
// frame after the calling lambda has returned.
QCoro::Task<void> toolsUploadAll(DesktopSystemToolsRepository repository, QList<UploadResult> entries,
                                 bool images, AttachmentsChanged onChanged)
{
    co_await repository.upload(std::move(entries), images, std::move(onChanged));
}

} // namespace

QCoro::Task<void> DesktopSystemToolsController::upload(QList<UploadResult> entries, bool images,
                                                       AttachmentsChanged onChanged)
{
    const DesktopSystemToolsRepository repository = m_repository;
    return mutate([repository, entries, images, onChanged] {
        return toolsUploadAll(repository, entries, images, onChanged);
    });
}

// Drops the choices and puts the query back to its defaults, so earlier filters do not carry over.
void DesktopSystemToolsController::suspended()
{
    m_choices.clear();
    setQuery(SystemAccessQuery());
}
