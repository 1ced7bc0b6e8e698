#include "features/system_config/tools/desktop_system_tools_controller.h"

#include "core/async/completed_task.h"
#include "core/async/desktop_reloading_write.h"
#include "core/errors.h"

#include <QtCore/QSet>

namespace {} // namespace

DesktopSystemToolsController::DesktopSystemToolsController(SystemToolsKind kind,
                                                           DesktopSystemToolsRepository repository,
                                                           QObject *parent)
    : ChangeNotifier(parent)
    , m_kind(kind)
    , m_repository(std::move(repository))
{}

DesktopSystemToolsController::~DesktopSystemToolsController() = default;

bool DesktopSystemToolsController::holdsAnything() const
{
    return !m_records.isEmpty() || !m_choices.isEmpty() || m_list.isLoading() || m_form.isLoading() ||
           form() || m_formOpen;
}

void DesktopSystemToolsController::notifyUnlessDisposed()
{
    if (!isDisposed()) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopSystemToolsController::load()
{
    if (m_busy || isDisposed()) {
        return completedTask();
    }
    return runLoad(this);
}

QCoro::Task<void> DesktopSystemToolsController::apply(SystemAccessQuery query)
{
    if (isDisposed() || m_busy) {
        return completedTask();
    }
    m_query = SystemAccessQuery(query.pageNum(), query.size(), query.filters());
    m_records.clear();
    return load();
}

QCoro::Task<void> DesktopSystemToolsController::runLoad(QPointer<DesktopSystemToolsController> self)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    const quint64 stamp = self->m_list.start();
    self->notifyListeners();
    QCoro::Task<bool> read =
        self->m_list.await(self.data(), stamp, [self, stamp] { return fetch(self, stamp); });
    if (!co_await std::move(read)) {
        co_return;
    }
    if (std::optional<Loaded> loaded = self->m_list.take()) {
        self->m_records = loaded->page.rows;
        self->m_total = loaded->page.total;
        self->m_choices = loaded->choices;
    }
    self->notifyListeners();
}

QCoro::Task<DesktopSystemToolsController::Loaded>
DesktopSystemToolsController::fetch(QPointer<DesktopSystemToolsController> self, quint64 stamp)
{
    const DesktopSystemToolsRepository repository = self->m_repository;
    const SystemToolsKind kind = self->m_kind;
    const SystemAccessQuery query = self->m_query;
    Loaded loaded;
    loaded.page = co_await repository.list(kind, query);
    // The labels only for a page that still counts.
    if (self && self->m_list.counts(self.data(), stamp)) {
        loaded.choices = co_await repository.choices(kind);
    }
    co_return loaded;
}

QCoro::Task<void> DesktopSystemToolsController::runMutate(QPointer<DesktopSystemToolsController> self,
                                                          Write write)
{
    if (!self || self->isDisposed() || self->m_busy) {
        return refusedTask(runningText);
    }
    const int generation = self->m_mutationGeneration;
    DesktopReloadingWrite steps;
    steps.opensBy(self->m_busy, self->m_list, [self] { self->notifyListeners(); });
    steps.current = [self, generation] {
        return !self->isDisposed() && generation == self->m_mutationGeneration;
    };
    steps.reload = [self] {
        self->closeForm();
        self->m_records.clear();
        return runLoad(self);
    };
    steps.end = [self] {
        self->m_busy = false;
        self->notifyUnlessDisposed();
    };
    return runDesktopReloadingWrite(self.data(), std::move(write), std::move(steps));
}

void DesktopSystemToolsController::selected(const QList<SystemToolsRecordPtr> &records) const
{
    bool acceptable =
        !isDisposed() && !m_busy && !m_list.isLoading() && !m_list.error() && !records.isEmpty();
    QSet<QString> ids;
    for (const SystemToolsRecordPtr &record : records) {
        acceptable = acceptable && record && m_records.contains(record) && !ids.contains(record->id());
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
    return runMutate(this, [repository, kind, ids] { return repository.remove(kind, ids); });
}

QCoro::Task<void> DesktopSystemToolsController::clean()
{
    if (isDisposed() || m_busy || m_list.isLoading() || m_list.error()) {
        return refusedTask(QStringLiteral("请先刷新列表"));
    }
    const DesktopSystemToolsRepository repository = m_repository;
    const SystemToolsKind kind = m_kind;
    return runMutate(this, [repository, kind] { return repository.clean(kind); });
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
    return runMutate(this, [repository, userName] { return repository.unlock(userName); });
}

QCoro::Task<void> DesktopSystemToolsController::status(SystemToolsRecordPtr record)
{
    QString next;
    try {
        selected({record});
        const QString now = record->text(QStringLiteral("status"));
        if (now != QStringLiteral("0") && now != QStringLiteral("1")) {
            throw ArgumentError(QStringLiteral("status"), QStringLiteral("客户端状态未知，请刷新"), now);
        }
        next = now == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemToolsRepository repository = m_repository;
    return runMutate(this, [repository, record, next] { return repository.status(record, next); });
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
    return m_repository.exportList(m_kind, m_query);
}

QCoro::Task<void> DesktopSystemToolsController::prepare(SystemToolsRecordPtr record)
{
    if (isDisposed() || m_busy) {
        return completedTask();
    }
    return runPrepare(this, std::move(record));
}

QCoro::Task<void> DesktopSystemToolsController::runPrepare(QPointer<DesktopSystemToolsController> self,
                                                           SystemToolsRecordPtr record)
{
    const quint64 stamp = self->m_form.start();
    self->m_formOpen = true;
    self->notifyListeners();
    const DesktopSystemToolsRepository repository = self->m_repository;
    const SystemToolsKind kind = self->m_kind;
    QCoro::Task<bool> read = self->m_form.await(self.data(), stamp, [repository, kind, record] {
        // A log's row is the whole record; a new client has none.
        if (!record || kind == SystemToolsKind::operationLogs) {
            return completedTask(record);
        }
        return repository.detail(kind, record->id());
    });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

void DesktopSystemToolsController::closeForm()
{
    m_form.clear();
    m_formOpen = false;
}

QCoro::Task<void> DesktopSystemToolsController::saveClient(SystemClientForm form)
{
    try {
        const QString reopen = QStringLiteral("请重新打开客户端表单");
        if (isDisposed() || m_busy || !m_formOpen || m_form.isLoading() || m_form.error()) {
            throw StateError(reopen);
        }
        const QString id = form.text(QStringLiteral("id"));
        if (id != (this->form() ? this->form()->id() : QString())) {
            throw StateError(reopen);
        }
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
    return runMutate(this, [repository, form] { return repository.saveClient(form); });
}

namespace {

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
    return runMutate(this, [repository, entries, images, onChanged] {
        return toolsUploadAll(repository, entries, images, onChanged);
    });
}

void DesktopSystemToolsController::suspend()
{
    if (isDisposed()) {
        return;
    }
    ++m_mutationGeneration;
    m_list.clear();
    closeForm();
    m_records.clear();
    m_choices.clear();
    m_query = SystemAccessQuery();
    m_total = 0;
    notifyListeners();
}

void DesktopSystemToolsController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_mutationGeneration;
    closeForm();
    ChangeNotifier::dispose();
}
