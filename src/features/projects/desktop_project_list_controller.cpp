#include "features/projects/desktop_project_list_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace {

const QString deleteRefused = QStringLiteral("当前无法删除，请刷新后重试");
const QString ascending = QStringLiteral("ascending");
const QString descending = QStringLiteral("descending");

} // namespace

QString desktopFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.toString();
    } catch (const CoreError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return ErrorTexts::load;
    }
}

DesktopProjectListController::DesktopProjectListController(
    std::shared_ptr<DesktopProjectListRepository> repository, Clock now, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<DesktopProjectListRepository>())
    , m_now(std::move(now))
    , m_query(DesktopProjectListQuery::currentYear(m_now()))
{}

DesktopProjectListController::~DesktopProjectListController() = default;

const QStringList &DesktopProjectListController::sortableColumns()
{
    static const QStringList columns{
        QStringLiteral("projectNo"),
        QStringLiteral("projectName"),
        QStringLiteral("clientName"),
        QStringLiteral("clientPrincipal"),
        QStringLiteral("establishDate"),
        QStringLiteral("initialProjectAmount"),
        QStringLiteral("projectManagerName"),
        QStringLiteral("entryDate"),
        QStringLiteral("contractFinalPaymentTime"),
        QStringLiteral("projectStatus"),
        QStringLiteral("invoiceStatus"),
        QStringLiteral("receiptStatus"),
        QStringLiteral("finalReceivableAmount"),
        QStringLiteral("totalCostAmount"),
        QStringLiteral("profitAmount"),
        QStringLiteral("approveStatus"),
    };
    return columns;
}

QCoro::Task<void> DesktopProjectListController::load()
{
    if (isDisposed() || m_isDeleting) {
        co_return;
    }
    // Tasks start at once, so the three requests run side by side.
    QCoro::Task<void> list = loadList();
    QCoro::Task<void> invoice = loadInvoiceStatusLabels(false);
    QCoro::Task<void> receipt = loadReceiptStatusLabels(false);
    co_await list;
    co_await invoice;
    co_await receipt;
}

QCoro::Task<void> DesktopProjectListController::refresh()
{
    return load();
}

QCoro::Task<void> DesktopProjectListController::loadInvoiceStatusLabels(bool force)
{
    return loadLabels(Dictionary::invoice, force);
}

QCoro::Task<void> DesktopProjectListController::loadReceiptStatusLabels(bool force)
{
    return loadLabels(Dictionary::receipt, force);
}

DesktopProjectListController::DictionaryState &DesktopProjectListController::stateOf(Dictionary dictionary)
{
    return dictionary == Dictionary::invoice ? m_invoice : m_receipt;
}

QCoro::Task<void> DesktopProjectListController::loadLabels(Dictionary dictionary, bool force)
{
    if (isDisposed()) {
        co_return;
    }
    DictionaryState &state = stateOf(dictionary);
    if (state.inFlight) {
        const SharedResult<void> shared = *state.inFlight;
        co_await shared;
        co_return;
    }
    if (state.loaded && !force) {
        co_return;
    }
    SharedResult<void> shared;
    state.inFlight = shared;
    runDictionaryLoad(dictionary, shared);
    co_await shared;
}

QCoro::Task<void> DesktopProjectListController::runDictionaryLoad(Dictionary dictionary,
                                                                  SharedResult<void> result)
{
    QPointer<DesktopProjectListController> self(this);
    {
        DictionaryState &state = stateOf(dictionary);
        state.loading = true;
        state.error.reset();
    }
    notifyListeners();
    const std::shared_ptr<DesktopProjectListRepository> repository = m_repository;
    std::optional<DesktopStatusLabels> labels;
    std::optional<QString> failure;
    try {
        // Not a conditional inside co_await: GCC 12 destroys such a temporary task twice.
        QCoro::Task<DesktopStatusLabels> load = dictionary == Dictionary::invoice
                                                    ? repository->loadInvoiceStatusLabels()
                                                    : repository->loadReceiptStatusLabels();
        labels = co_await std::move(load);
    } catch (...) {
        failure = desktopFailureText(std::current_exception());
    }
    if (self) {
        DictionaryState &state = stateOf(dictionary);
        state.inFlight.reset();
        if (!isDisposed()) {
            if (labels) {
                state.labels = std::move(*labels);
                state.loaded = true;
            } else {
                state.error = failure;
            }
            state.loading = false;
            notifyListeners();
        }
    }
    result.setDone();
}

QCoro::Task<void> DesktopProjectListController::loadList()
{
    const quint64 requestId = ++m_listRequestId;
    m_isLoading = true;
    m_error.reset();
    notifyListeners();
    QPointer<DesktopProjectListController> self(this);
    const std::shared_ptr<DesktopProjectListRepository> repository = m_repository;
    std::optional<DesktopProjectListResult> reply;
    std::optional<QString> failure;
    try {
        reply = co_await repository->loadPage(m_query);
    } catch (...) {
        failure = desktopFailureText(std::current_exception());
    }
    // A newer load (or dispose) owns the flags now.
    if (!self || m_listRequestId != requestId) {
        co_return;
    }
    if (reply) {
        m_rows = std::move(reply->rows);
        m_total = reply->total;
    } else {
        m_error = failure;
    }
    m_isLoading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopProjectListController::setOrderBy(QString column)
{
    if (isDisposed() || m_isDeleting) {
        co_return;
    }
    column = column.trimmed();
    if (!column.isEmpty() && !sortableColumns().contains(column)) {
        throw ArgumentError(QStringLiteral("column"), QStringLiteral("尚未确认该项目排序字段"), column);
    }
    QString direction;
    if (column.isEmpty()) {
        column = QStringLiteral("establishDate");
        direction = descending;
    } else if (column == m_query.orderByColumn) {
        direction = m_query.isAsc == ascending ? descending : ascending;
    } else {
        direction = ascending;
    }
    m_query = m_query.withOrderBy(column, direction);
    co_await load();
}

QCoro::Task<void> DesktopProjectListController::applyQuery(DesktopProjectListQuery query)
{
    if (isDisposed() || m_isDeleting) {
        co_return;
    }
    m_query = std::move(query);
    clearDetail();
    co_await load();
}

QCoro::Task<void> DesktopProjectListController::resetQuery()
{
    if (isDisposed() || m_isDeleting) {
        co_return;
    }
    m_query = DesktopProjectListQuery::currentYear(m_now());
    clearDetail();
    co_await load();
}

QCoro::Task<void> DesktopProjectListController::loadDetail(QString projectId)
{
    const QString id = projectId.trimmed();
    if (isDisposed() || m_isDeleting || id.isEmpty()) {
        co_return;
    }
    const quint64 requestId = ++m_detailRequestId;
    m_isDetailLoading = true;
    m_detail.reset();
    m_detailError.reset();
    notifyListeners();
    QPointer<DesktopProjectListController> self(this);
    const std::shared_ptr<DesktopProjectListRepository> repository = m_repository;
    std::optional<DesktopProjectDetail> reply;
    std::optional<QString> failure;
    try {
        reply = co_await repository->loadDetail(id);
    } catch (...) {
        failure = desktopFailureText(std::current_exception());
    }
    if (!self || m_detailRequestId != requestId) {
        co_return;
    }
    if (reply) {
        m_detail = std::move(reply);
    } else {
        m_detailError = failure;
    }
    m_isDetailLoading = false;
    notifyListeners();
}

void DesktopProjectListController::clearDetail()
{
    if (isDisposed()) {
        return;
    }
    ++m_detailRequestId;
    m_detail.reset();
    m_detailError.reset();
    m_isDetailLoading = false;
    notifyListeners();
}

QCoro::Task<void> DesktopProjectListController::remove(QString projectId)
{
    return removeIds(QStringList{projectId.trimmed()}, true);
}

QCoro::Task<void> DesktopProjectListController::removeMany(QStringList projectIds)
{
    QStringList distinct;
    for (const QString &id : projectIds) {
        const QString trimmed = id.trimmed();
        if (!distinct.contains(trimmed)) {
            distinct.append(trimmed);
        }
    }
    return removeIds(std::move(distinct), false);
}

QCoro::Task<void> DesktopProjectListController::removeIds(QStringList ids, bool single)
{
    const auto onPage = [this](const QString &id) {
        return std::any_of(m_rows.cbegin(), m_rows.cend(),
                           [&id](const DesktopProjectListRow &row) { return row.projectId == id; });
    };
    if (isDisposed() || m_isDeleting || m_isLoading || ids.isEmpty() ||
        !std::all_of(ids.cbegin(), ids.cend(), onPage)) {
        throw StateError(deleteRefused);
    }
    m_isDeleting = true;
    notifyListeners();
    QPointer<DesktopProjectListController> self(this);
    const std::shared_ptr<DesktopProjectListRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        if (single) {
            co_await repository->remove(ids.front());
        } else {
            co_await repository->removeMany(ids);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self && !isDisposed()) {
            m_isDeleting = false;
            notifyListeners();
        }
        std::rethrow_exception(failure);
    }
    if (!self || isDisposed()) {
        co_return;
    }
    clearDetail();
    m_rows.removeIf([&ids](const DesktopProjectListRow &row) { return ids.contains(row.projectId); });
    m_total = std::max<qint64>(0, m_total - ids.size());
    if (m_rows.isEmpty() && m_query.pageNum > 1) {
        m_query = m_query.withPage(m_query.pageNum - 1);
    }
    co_await loadList();
    if (!self || isDisposed()) {
        co_return;
    }
    m_isDeleting = false;
    notifyListeners();
}

void DesktopProjectListController::dispose()
{
    if (isDisposed()) {
        return;
    }
    ++m_listRequestId;
    ++m_detailRequestId;
    ChangeNotifier::dispose();
}
