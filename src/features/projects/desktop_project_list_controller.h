#pragma once

#include "core/async/shared_result.h"
#include "core/change_notifier.h"
#include "features/projects/desktop_project_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

// The state behind the project list page for the life of the signed-in workspace: the applied
// query, the current page, the detail of the detail dialog, the delete in progress and the labels
// of the two status dictionaries. Every change ends with `changed`.
class DesktopProjectListController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectListController(std::shared_ptr<DesktopProjectListRepository> repository = nullptr,
                                          Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopProjectListController() override;

    // The columns the list may be sorted by.
    static const QStringList &sortableColumns();

    const std::shared_ptr<DesktopProjectListRepository> &repository() const { return m_repository; }
    const DesktopProjectListQuery &query() const { return m_query; }
    QList<DesktopProjectListRow> rows() const { return m_rows; }
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<DesktopProjectDetail> &detail() const { return m_detail; }
    bool isDetailLoading() const { return m_isDetailLoading; }
    const std::optional<QString> &detailError() const { return m_detailError; }
    bool isDeleting() const { return m_isDeleting; }
    const DesktopStatusLabels &invoiceStatusLabels() const { return m_invoice.labels; }
    const DesktopStatusLabels &receiptStatusLabels() const { return m_receipt.labels; }
    bool isInvoiceStatusLoaded() const { return m_invoice.loaded; }
    bool isInvoiceStatusLoading() const { return m_invoice.loading; }
    const std::optional<QString> &invoiceStatusError() const { return m_invoice.error; }
    bool isReceiptStatusLoaded() const { return m_receipt.loaded; }
    bool isReceiptStatusLoading() const { return m_receipt.loading; }
    const std::optional<QString> &receiptStatusError() const { return m_receipt.error; }

    // The list and both dictionaries at once; nothing when disposed or deleting.
    QCoro::Task<void> load();
    QCoro::Task<void> refresh();
    // One load per dictionary at a time, shared by every caller; a loaded one again only with force.
    QCoro::Task<void> loadInvoiceStatusLabels(bool force = false);
    QCoro::Task<void> loadReceiptStatusLabels(bool force = false);
    // Flips the direction on the applied column; ArgumentError "尚未确认该项目排序字段" off the list.
    QCoro::Task<void> setOrderBy(QString column);
    QCoro::Task<void> applyQuery(DesktopProjectListQuery query);
    QCoro::Task<void> resetQuery();
    QCoro::Task<void> loadDetail(QString projectId);
    void clearDetail();
    // Only rows of the current page, never while loading or deleting: else StateError
    // "当前无法删除，请刷新后重试". A service failure reaches the caller unchanged.
    QCoro::Task<void> remove(QString projectId);
    QCoro::Task<void> removeMany(QStringList projectIds);

    void dispose() override;

private:
    enum class Dictionary
    {
        invoice,
        receipt
    };
    struct DictionaryState
    {
        DesktopStatusLabels labels;
        bool loaded = false;
        bool loading = false;
        std::optional<QString> error;
        std::optional<SharedResult<void>> inFlight;
    };

    DictionaryState &stateOf(Dictionary dictionary);
    QCoro::Task<void> loadLabels(Dictionary dictionary, bool force);
    QCoro::Task<void> runDictionaryLoad(Dictionary dictionary, SharedResult<void> result);
    QCoro::Task<void> loadList();
    QCoro::Task<void> removeIds(QStringList ids, bool single);

    std::shared_ptr<DesktopProjectListRepository> m_repository;
    Clock m_now;
    DesktopProjectListQuery m_query;
    QList<DesktopProjectListRow> m_rows;
    qint64 m_total = 0;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<DesktopProjectDetail> m_detail;
    bool m_isDetailLoading = false;
    std::optional<QString> m_detailError;
    bool m_isDeleting = false;
    DictionaryState m_invoice;
    DictionaryState m_receipt;
    quint64 m_listRequestId = 0;
    quint64 m_detailRequestId = 0;
};

// What the list shows of a failure: an ApiException's full form, else the error's own text.
QString desktopFailureText(std::exception_ptr failure);
