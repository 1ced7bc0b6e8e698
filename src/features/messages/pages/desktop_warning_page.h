#pragma once

#include "core/time/desktop_date_range.h"
#include "features/messages/desktop_warning_controller.h"
#include "kit/list/desktop_list_row_links.h"
#include "kit/style/desktop_palette.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class DesktopButton;
class DesktopDataTable;
class DesktopListDateRangeFilter;
class DesktopDetailDialog;
class DesktopFilterActions;
class DesktopListTableBody;
class DesktopModalRoute;
class DesktopSelectFilter;
class DesktopTablePagination;
class DesktopTextFilter;
struct DesktopTableColumn;

struct DesktopWarningPageInputs
{
    // The av shell's shared controller; without one the page makes and disposes
    // its own factory one.
    QPointer<DesktopWarningController> warningController = {};
    // Warnings were read or deleted: the shell refreshes the unread counts.
    std::function<void()> onWarningsRead = {};
    // Opens the business list of a feature code; the factory shell only.
    std::function<void(const QString &featureCode)> onOpenFeature = {};
    // The navigation catalog's entry check.
    std::function<bool(const QString &featureCode)> canEnterFeature = {};
    // The repository of the page's own controller; default the management realm's
    // system messages.
    std::shared_ptr<const WorkNoticeRepository> repository = {};
};

// The warning notices in a filterable, paged table: a detail dialog that marks
// the notice read, mark all read, deleting (av, with the right) and, in the
// factory domain, a way to the business list a warning concerns.
class DesktopWarningPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningPage)

public:
    // Keyed "detail", "delete" or "goto".
    using RowAction = DesktopListRowLink;

    static inline const QString detailAction = QStringLiteral("detail");
    static inline const QString deleteAction = QStringLiteral("delete");
    static inline const QString gotoAction = QStringLiteral("goto");
    static inline const QString untitled = QStringLiteral("业务预警");

    explicit DesktopWarningPage(DesktopWarningPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWarningPage() override;

    DesktopWarningController *controller() const { return m_controller; }
    DesktopDataTable *table() const { return m_table; }
    DesktopTablePagination *pagination() const { return m_pagination; }
    DesktopDetailDialog *detailDialog() const;
    bool isDetailOpen() const { return m_detailOpen; }
    const std::optional<DesktopDateRange> &dateRange() const;

    // The operations a listed row offers now, in order.
    QList<RowAction> rowActions(const QString &rowId) const;
    // Where an operation's link stands, in the table's coordinates; empty when
    // not shown.
    QRect rowActionRect(const QString &rowId, const QString &key) const;
    // Refused while a detail is open or the controller is busy.
    void openDetail(const QString &rowId);

    // "审批", "预警", "流程评论", "公告", "工人管理", else "系统".
    static QString messageTypeLabel(const QString &noticeType);
    static DesktopTagTone messageTypeTone(const QString &sourceType);
    // The feature the row's route (else its form path) leads to.
    static std::optional<QString> featureFor(const WorkNoticeItem &item);

private:
    void buildFilters();
    void buildTable();
    QList<DesktopTableColumn> columns() const;
    void controllerChanged();
    void rebuild();
    void rebuildFilters();
    void syncDetailDialog();
    QWidget *detailContent(const WorkNoticeItem &item, const std::optional<QString> &actionError) const;
    // The controller's item of the row; none without a controller.
    std::optional<WorkNoticeItem> shownItem(const QString &rowId) const;
    bool offersGoTo(const WorkNoticeItem &item) const;
    void runRowAction(const QString &rowId, const QString &key);
    void search();
    void resetFilters();

    static QCoro::Task<void> runDetail(QPointer<DesktopWarningPage> self, WorkNoticeItem item);
    static QCoro::Task<void> runDetailMarkRead(QPointer<DesktopWarningPage> self);
    static QCoro::Task<void> runGoTo(QPointer<DesktopWarningPage> self, WorkNoticeItem item, QString feature);
    static QCoro::Task<void> runDelete(QPointer<DesktopWarningPage> self, WorkNoticeItem item);
    static QCoro::Task<void> runMarkAllRead(QPointer<DesktopWarningPage> self);

    QPointer<DesktopWarningController> m_controller;
    bool m_ownsController = false;
    std::function<void()> m_onWarningsRead;
    std::function<void(const QString &)> m_onOpenFeature;
    std::function<bool(const QString &)> m_canEnterFeature;
    int m_readVersion = 0;
    bool m_detailOpen = false;
    bool m_deleteOpen = false;

    DesktopTextFilter *m_title = nullptr;
    DesktopSelectFilter *m_sourceType = nullptr;
    DesktopSelectFilter *m_readState = nullptr;
    // The sent-time range, applied by a search.
    std::unique_ptr<DesktopListDateRangeFilter> m_range;
    QWidget *m_rangeField = nullptr;
    DesktopFilterActions *m_filterActions = nullptr;
    DesktopButton *m_markAllRead = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopTablePagination *m_pagination = nullptr;
    DesktopListTableBody *m_body = nullptr;

    QPointer<DesktopDetailDialog> m_detailDialog;
    QPointer<DesktopModalRoute> m_detailRoute;
    QPointer<DesktopButton> m_detailMarkRead;
    QPointer<DesktopModalRoute> m_deleteRoute;
    std::optional<WorkNoticeItem> m_detailShown;
    std::optional<QString> m_detailShownError;
};
