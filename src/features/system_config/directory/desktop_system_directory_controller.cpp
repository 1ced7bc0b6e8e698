#include "features/system_config/directory/desktop_system_directory_controller.h"

#include "core/async/completed_task.h"
#include "core/async/desktop_reloading_write.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"

namespace {

using K = SystemDirectoryKind;

} // namespace

DesktopSystemDirectoryController::DesktopSystemDirectoryController(
    DesktopSystemDirectoryRepository repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopSystemDirectoryController::~DesktopSystemDirectoryController() = default;

const SystemDirectoryRecord *DesktopSystemDirectoryController::rowWithId(const QString &id) const
{
    for (const SystemDirectoryRecord &row : m_rows) {
        if (row.id() == id) {
            return &row;
        }
    }
    return nullptr;
}

QString DesktopSystemDirectoryController::dictionaryType() const
{
    return SystemAccessFilterMap::valueOf(m_query.filters(), QStringLiteral("dictType"));
}

bool DesktopSystemDirectoryController::isAvailable() const
{
    return kind() != K::dictionaryData || !dictionaryType().isEmpty();
}

bool DesktopSystemDirectoryController::isIdleAndEmpty() const
{
    return m_rows.isEmpty() && !m_list.isLoading() && !m_editor.isLoading() && !m_editor.value() &&
           !m_formOpen && !m_list.error();
}

QCoro::Task<void> DesktopSystemDirectoryController::load()
{
    if (m_busy) {
        return completedTask();
    }
    return runLoad(this);
}

QCoro::Task<void> DesktopSystemDirectoryController::runLoad(QPointer<DesktopSystemDirectoryController> self)
{
    if (self->m_disposed || !self->isAvailable()) {
        co_return;
    }
    const quint64 stamp = self->m_list.start();
    self->notifyListeners();
    const DesktopSystemDirectoryRepository repository = self->m_repository;
    const SystemAccessQuery query = self->m_query;
    QCoro::Task<bool> read = self->m_list.await(
        self.data(), stamp, [repository, query] { return repository.list(query); },
        [self] { return !self->m_disposed; });
    if (!co_await std::move(read)) {
        co_return;
    }
    if (std::optional<SystemDirectoryPage> page = self->m_list.take()) {
        self->m_rows = std::move(page->rows);
        self->m_total = page->total;
    }
    self->notifyListeners();
}

QCoro::Task<void> DesktopSystemDirectoryController::apply(SystemAccessQuery query)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    try {
        DesktopSystemDirectoryApi::query(kind(), query);
    } catch (...) {
        return failedTask(std::current_exception());
    }
    m_query = std::move(query);
    m_rows.clear();
    m_total = 0;
    return load();
}

QCoro::Task<void> DesktopSystemDirectoryController::remove(QStringList ids)
{
    const QStringList wanted = ids;
    bool known = !wanted.isEmpty();
    for (const QString &id : wanted) {
        known = known && rowWithId(id);
    }
    if (m_list.isLoading() || m_list.error() || !known) {
        return refusedTask(QStringLiteral("请重新选择当前记录"));
    }
    const DesktopSystemDirectoryRepository repository = m_repository;
    return mutate([repository, wanted] { return repository.remove(wanted); }, wanted);
}

QCoro::Task<void> DesktopSystemDirectoryController::mutate(Change change, QStringList deleted)
{
    if (m_disposed || m_busy) {
        return refusedTask(QStringLiteral("当前有操作正在进行"));
    }
    return runMutate(this, std::move(change), std::move(deleted));
}

QCoro::Task<void> DesktopSystemDirectoryController::runMutate(QPointer<DesktopSystemDirectoryController> self,
                                                              Change change, QStringList deleted)
{
    const int epoch = self->m_epoch;
    DesktopReloadingWrite steps;
    steps.opensBy(self->m_busy, self->m_list, [self] { self->notifyListeners(); });
    steps.current = [self, epoch] { return !self->m_disposed && epoch == self->m_epoch; };
    steps.reload = [self, deleted] {
        self->closeForm();
        if (self->kind() != K::departments && self->m_query.pageNum() > 1 &&
            desktopPageEmptiedBy(self->m_rows, deleted,
                                 [](const SystemDirectoryRecord &row) { return row.id(); })) {
            self->m_query = self->m_query.copyWith(self->m_query.pageNum() - 1);
        }
        self->m_rows.clear();
        self->m_total = 0;
        return runLoad(self);
    };
    steps.end = [self] {
        self->m_busy = false;
        if (!self->m_disposed) {
            self->notifyListeners();
        }
    };
    return runDesktopReloadingWrite(self.data(), std::move(change), std::move(steps));
}

QCoro::Task<void> DesktopSystemDirectoryController::selectDictionary(QString dictType)
{
    if (m_busy && !dictType.isEmpty()) {
        return refusedTask(QStringLiteral("请等待当前操作完成"));
    }
    suspend();
    m_query = SystemAccessQuery(1, m_query.size(), {{QStringLiteral("dictType"), dictType}});
    if (dictType.isEmpty()) {
        return completedTask();
    }
    return load();
}

QCoro::Task<void> DesktopSystemDirectoryController::refreshCache()
{
    if (kind() != K::dictionaryTypes) {
        return refusedTask(QStringLiteral("当前页面不支持刷新缓存"));
    }
    const DesktopSystemDirectoryApi api = m_repository.api();
    return mutate([api] { return api.refreshDictionaryCache(); });
}

QCoro::Task<void> DesktopSystemDirectoryController::prepare(QString id, QString parent)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    return runPrepare(this, std::move(id), std::move(parent));
}

QCoro::Task<void>
DesktopSystemDirectoryController::runPrepare(QPointer<DesktopSystemDirectoryController> self, QString id,
                                             QString parent)
{
    const quint64 stamp = self->m_editor.start();
    self->m_formOpen = true;
    self->m_openId = id;
    self->notifyListeners();
    if (self->kind() == K::dictionaryData) {
        parent = self->dictionaryType();
    }
    const DesktopSystemDirectoryRepository repository = self->m_repository;
    QCoro::Task<bool> read = self->m_editor.await(
        self.data(), stamp, [repository, id, parent] { return repository.editor(id, parent); },
        [self] { return !self->m_disposed; });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopSystemDirectoryController::save(SystemDirectoryForm form)
{
    try {
        if (!m_formOpen || m_editor.isLoading() || !m_editor.value() || form.id() != m_openId ||
            form.kind() != kind()) {
            throw StateError(QStringLiteral("请重新加载表单"));
        }
        form.toJson();
        if (kind() == K::dictionaryData &&
            (dictionaryType().isEmpty() || dictionaryType() != form.text(QStringLiteral("dictType")))) {
            throw StateError(QStringLiteral("字典类型已变化"));
        }
        if (kind() == K::notices) {
            const auto has = [this](const QString &type, const QString &value) {
                for (const auto &[key, label] : m_editor.value()->dictionaries.value(type)) {
                    if (key == value) {
                        return true;
                    }
                }
                return false;
            };
            if (!has(QStringLiteral("sys_notice_type"), form.text(QStringLiteral("noticeType"))) ||
                !has(QStringLiteral("sys_notice_status"), form.text(QStringLiteral("status")))) {
                throw ArgumentError(QStringLiteral("noticeType"), QStringLiteral("请选择有效公告类型和状态"));
            }
        }
        if (kind() == K::departments) {
            const QString parent = form.text(QStringLiteral("parentId"));
            if ((form.id().isEmpty() || parent != QStringLiteral("0")) &&
                !SystemDirectoryChoices::enabledNode(m_editor.value()->departments, parent)) {
                throw ArgumentError(QStringLiteral("parentId"), QStringLiteral("请选择有效上级部门"));
            }
        }
        if (kind() == K::posts && !SystemDirectoryChoices::enabledNode(m_editor.value()->departments,
                                                                       form.text(QStringLiteral("deptId")))) {
            throw ArgumentError(QStringLiteral("deptId"), QStringLiteral("请选择有效归属部门"));
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemDirectoryRepository repository = m_repository;
    return mutate([repository, form] { return repository.save(form); });
}

void DesktopSystemDirectoryController::closeForm()
{
    m_editor.clear();
    m_formOpen = false;
}

void DesktopSystemDirectoryController::suspend()
{
    if (m_disposed) {
        return;
    }
    ++m_epoch;
    m_list.clear();
    closeForm();
    m_rows.clear();
    m_total = 0;
    notifyListeners();
}

void DesktopSystemDirectoryController::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    ++m_epoch;
    ChangeNotifier::dispose();
}
