#pragma once

#include "features/messages/desktop_message_controller.h"
#include "kit/select/desktop_multi_option_select.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopFilterActions;
class DesktopIconButton;
class DesktopMessageList;
class DesktopPlainButton;
class DesktopSelectFilter;
class DesktopWorkNoticeCard;
class QLabel;
class QScrollArea;
class QVBoxLayout;

using DesktopWorkNoticeBusinessTypeSelect = DesktopMultiOptionSelect<WorkNoticeBusinessTypeFilter>;

// The work notice channel of the message centre: the filters, the notices grouped by day with approve
// and reject in place, and, while a notice is open, the detail pane the shell fills. Everything it shows
// comes from the message controller; the shell opens and closes notices through the callbacks.
class DesktopWorkNoticePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkNoticePage)

public:
    // The shell opens the notice with this id.
    using OpenNotice = std::function<void(const QString &noticeId)>;
    // The shell closes the detail pane.
    using CloseDetail = std::function<void()>;
    // The content of the detail pane; built anew whenever another notice is opened, and owned by the page.
    using DetailBuilder = std::function<QWidget *()>;
    // The shell completes an approve or reject taken on a card (refreshPending is false from here).
    using ActionCompleted = std::function<void(bool refreshPending)>;

    // The least width of the list and detail row in a window narrower than this; a wider window fits
    // the row to the page.
    static constexpr int minimumContentWidth = 860;

    DesktopWorkNoticePage(DesktopMessageController *messages, OpenNotice onOpenNotice,
                          CloseDetail onCloseDetail, DetailBuilder detailBuilder,
                          ActionCompleted onActionCompleted, QWidget *parent = nullptr);
    ~DesktopWorkNoticePage() override;

    DesktopMessageController *messages() const { return m_messages; }
    // Builds the detail content again for the same open notice.
    void rebuildDetail();
    // The approve or reject flow of a card: the dialog, then the shell's completion when it was taken.
    void startAction(const WorkNoticeItem &notice, const QString &action);

    DesktopSelectFilter *statusFilter() const { return m_statusFilter; }
    DesktopSelectFilter *typeFilter() const { return m_typeFilter; }
    DesktopWorkNoticeBusinessTypeSelect *businessTypeSelect() const { return m_businessTypes; }
    DesktopFilterActions *filterActions() const { return m_actions; }
    DesktopPlainButton *markAllReadButton() const { return m_markAllRead; }
    QScrollArea *toolbarScroll() const { return m_toolbarScroll; }
    QScrollArea *contentScroll() const { return m_contentScroll; }
    QWidget *listColumn() const { return m_listColumn; }
    DesktopButton *updatesButton() const { return m_updates; }
    DesktopMessageList *list() const { return m_list; }
    QWidget *detailPane() const { return m_pane; }
    DesktopIconButton *closeDetailButton() const { return m_closeDetail; }
    // The shell's content in the pane, none while no notice is open.
    QWidget *detailContent() const { return m_detailContent; }
    QList<DesktopWorkNoticeCard *> cards() const;

    // The filter values as the selects hold them.
    static QString statusFilterValue(WorkNoticeFilter filter);
    static QString typeFilterValue(WorkNoticeTypeFilter filter);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildToolbar();
    QWidget *buildDetailPane();
    QWidget *buildCard(const DesktopMessageItem &item);
    QString cardKey(const DesktopMessageItem &item) const;
    void messagesChanged();
    void syncFilters();
    void syncDetail(bool rebuild = false);
    void fitToolbar();
    void fitContentWidth();
    void fitColumns();
    void closeDetail();
    void selectStatus(const QString &value);
    void selectType(const QString &value);
    void selectBusinessTypes(const QList<WorkNoticeBusinessTypeFilter> &chosen);
    void resetFilters();
    static QCoro::Task<void> runReset(QPointer<DesktopMessageController> messages);
    static QCoro::Task<void> runAction(QPointer<DesktopWorkNoticePage> page, WorkNoticeItem notice,
                                       QString action);

    QPointer<DesktopMessageController> m_messages;
    OpenNotice m_onOpenNotice;
    CloseDetail m_onCloseDetail;
    DetailBuilder m_detailBuilder;
    ActionCompleted m_onActionCompleted;
    std::optional<QString> m_shownDetailId;

    DesktopSelectFilter *m_statusFilter = nullptr;
    DesktopSelectFilter *m_typeFilter = nullptr;
    DesktopWorkNoticeBusinessTypeSelect *m_businessTypes = nullptr;
    DesktopFilterActions *m_actions = nullptr;
    DesktopPlainButton *m_markAllRead = nullptr;
    QWidget *m_toolbarContent = nullptr;
    QScrollArea *m_toolbarScroll = nullptr;
    QScrollArea *m_contentScroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_listColumn = nullptr;
    DesktopButton *m_updates = nullptr;
    DesktopMessageList *m_list = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_pane = nullptr;
    QVBoxLayout *m_paneBody = nullptr;
    DesktopIconButton *m_closeDetail = nullptr;
    QPointer<QWidget> m_detailContent;
};
