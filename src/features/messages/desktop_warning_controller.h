#pragma once

#include "core/change_notifier.h"
#include "core/list/desktop_list_paging.h"
#include "core/time/desktop_date_range.h"
#include "features/messages/work_notice_filter.h"
#include "features/messages/work_notice_item.h"
#include "features/messages/work_notice_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AvWarningNoticeRepository;

// What a warning list is built over; every part is optional.
struct DesktopWarningControllerOptions
{
    using Check = std::function<bool()>;
    using Deleter = std::function<QCoro::Task<void>(QString messageId)>;

    // Default: the factory system messages of the management realm.
    std::shared_ptr<const WorkNoticeRepository> repository = {};
    // The source type of every request; the source type filter is then not offered.
    std::optional<QString> fixedSourceType = std::nullopt;
    // Default: always readable.
    Check canRead = {};
    Check canDelete = {};
    Deleter deleteWarning = {};
};

// The state of one warning notice list: the filters, the current page, the selected row, the loading
// and busy flags and the list's own failure texts; loads, pages, selects, marks read, marks all read
// and (av) deletes. Every answer is dropped once the controller is disposed, its read access changed
// or a newer request started. A factory page makes its own; the av shell shares one and calls
// refreshAccess whenever its catalog changes.
class DesktopWarningController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningController)

public:
    using Check = DesktopWarningControllerOptions::Check;
    using Deleter = DesktopWarningControllerOptions::Deleter;

    using Options = DesktopWarningControllerOptions;

    static inline const QString defaultSourceType = QStringLiteral("erp_warning");
    static inline const QString avSourceType = QStringLiteral("av_warning");
    static inline const QString loadFailedText = QStringLiteral("预警通知加载失败，请重试");
    static inline const QString accessLostText = QStringLiteral("预警通知访问已失效，请重新进入");
    static inline const QString markReadFailedText = QStringLiteral("标记已读失败，请重试");
    static inline const QString markAllReadFailedText = QStringLiteral("全部已读失败，请重试");
    static inline const QString deleteFailedText = QStringLiteral("删除失败，请重试");

    explicit DesktopWarningController(Options options = {}, QObject *parent = nullptr);
    ~DesktopWarningController() override;

    // The options of the av shell's controller over its repository: "av_warning" only, deleting
    // through the repository.
    static Options avOptions(std::shared_ptr<AvWarningNoticeRepository> repository, Check canRead,
                             Check canDelete);

    // The page of notices and their total as the last load that counted left them.
    const DesktopListPaging::Page<WorkNoticeItem> &shown() const { return m_shown; }
    const QList<WorkNoticeItem> &items() const { return m_shown.rows; }
    // The item of the current page with the id; none when the page has no such item.
    std::optional<WorkNoticeItem> itemWithId(const QString &noticeId) const;
    const std::optional<WorkNoticeItem> &selected() const { return m_selected; }
    WorkNoticeFilter filter() const { return m_filter; }
    // Shown by the read-state filter; takes effect with the next load.
    void setFilter(WorkNoticeFilter filter);
    const QString &title() const { return m_title; }
    const QString &sourceType() const { return m_sourceType; }
    // Keeps the fixed source type when there is one.
    void setSourceType(const QString &sourceType);
    const std::optional<QString> &fixedSourceType() const { return m_fixedSourceType; }
    const std::optional<DesktopDateRange> &dateRange() const { return m_dateRange; }
    qint64 total() const { return m_shown.total; }
    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    bool isLoading() const { return m_loading; }
    // A mark read, mark all read or delete is in flight.
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    // Rises after every successful mark read, mark all read and delete.
    int readVersion() const { return m_readVersion; }
    bool deletionAvailable() const;
    // The listed row with the notice's id and source type.
    bool contains(const WorkNoticeItem &item) const;

    // Without a page number: the next page when appending, else page 1.
    QCoro::Task<void> load(bool more = false, std::optional<int> pageNum = std::nullopt,
                           std::optional<int> nextPageSize = std::nullopt);
    QCoro::Task<void> applySearch(std::optional<DesktopDateRange> dateRange, WorkNoticeFilter filter,
                                  QString sourceType, QString title);
    // Refused while loading or busy, or for a page or size below 1.
    QCoro::Task<void> changePage(int pageNum, int pageSize);
    // The last requested load again.
    QCoro::Task<void> retry();
    void select(const WorkNoticeItem &item);

    QCoro::Task<bool> markRead(WorkNoticeItem item);
    QCoro::Task<bool> markSelectedRead();
    QCoro::Task<bool> markAllRead();
    QCoro::Task<bool> deleteItem(WorkNoticeItem item);

    // Reads canRead again; a change empties the list and drops everything in flight.
    bool refreshAccess();

    void dispose() override;

private:
    bool alive() const;
    bool isActive(quint64 epoch);
    bool isListed(const WorkNoticeItem &item) const;
    QString requestSourceType() const;
    SystemMessagePageQuery query(int pageNum, int pageSize) const;
    QCoro::Task<void> refreshReadRow(QString noticeId, quint64 request);
    void replaceRow(const QString &noticeId, const WorkNoticeItem &row);

    std::shared_ptr<const WorkNoticeRepository> m_repository;
    std::optional<QString> m_fixedSourceType;
    Check m_canRead;
    Check m_canDelete;
    Deleter m_deleteWarning;

    DesktopListPaging::Page<WorkNoticeItem> m_shown;
    std::optional<WorkNoticeItem> m_selected;
    WorkNoticeFilter m_filter = WorkNoticeFilter::all;
    QString m_title;
    QString m_sourceType = defaultSourceType;
    std::optional<DesktopDateRange> m_dateRange;
    int m_page = 1;
    int m_pageSize = 10;
    int m_lastPage = 1;
    int m_lastPageSize = 10;
    bool m_lastMore = false;
    bool m_loading = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_actionError;
    int m_readVersion = 0;
    bool m_readable = true;
    quint64 m_accessEpoch = 0;
    quint64 m_request = 0;
};
