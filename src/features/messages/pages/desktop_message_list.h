#pragma once

#include "features/messages/desktop_message_controller.h"

#include <QtCore/QHash>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopButton;
class DesktopErrorNotice;
class DesktopLoadingMask;
class DesktopProgressRing;
class DesktopStateStack;
class DesktopStateView;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The notices of the message controller under day headings. A refresh keeps the notices shown until
// the new page arrives, under a mask; a failure keeps them too, with a notice above them. Any change
// of filters starts a fresh view at the top.
class DesktopMessageList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessageList)

public:
    using ItemBuilder = std::function<QWidget *(const DesktopMessageItem &item)>;
    // What besides the notice decides its widget: an item whose notice and key stay keeps its widget.
    using ItemKey = std::function<QString(const DesktopMessageItem &item)>;
    using GroupLabel = std::function<QString(const DesktopMessageItem &item)>;

    enum class View
    {
        loading,
        failed,
        empty,
        items
    };

    static constexpr int rowGap = 8;

    DesktopMessageList(DesktopMessageController *controller, ItemBuilder builder, ItemKey key,
                       const QMargins &spacing, GroupLabel groupLabel, QWidget *parent = nullptr);

    // Moves the listener to another controller and takes its notices as a fresh view.
    void setController(DesktopMessageController *controller);
    DesktopMessageController *controller() const { return m_controller; }
    // Builds the items again whose key changed outside the controller's notifications.
    void refreshItems();

    const QList<DesktopMessageItem> &visibleItems() const { return m_visibleItems; }
    // Whether the last list operation was a refresh or first load rather than a load of more.
    bool lastLoadWasRefresh() const { return m_refreshed; }
    View view() const { return m_view; }

    QWidget *loadingView() const { return m_loadingView; }
    // The one state view, which shows the failure and the empty list.
    DesktopStateView *failureView() const;
    DesktopStateView *emptyView() const;
    // The failure of a refresh or a load of more over the notices kept shown.
    DesktopErrorNotice *errorNotice() const;
    DesktopLoadingMask *loadingMask() const { return m_mask; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *loadMoreRow() const { return m_loadMoreRow; }
    DesktopButton *loadMoreButton() const { return m_loadMore; }
    // The item widgets in list order, and the day headings shown above them.
    QList<QWidget *> itemWidgets() const;
    QList<QLabel *> groupHeadings() const { return m_headings; }

private:
    struct CachedItem
    {
        WorkNoticeItem notice;
        QString key;
        QPointer<QWidget> widget;
    };

    void controllerChanged();
    void restart();
    QString filterKey() const;
    void render();
    void renderRows();
    void dropWidget(QWidget *widget);

    QPointer<DesktopMessageController> m_controller;
    ItemBuilder m_builder;
    ItemKey m_key;
    GroupLabel m_groupLabel;
    QList<DesktopMessageItem> m_visibleItems;
    bool m_refreshed = true;
    View m_view = View::empty;
    QString m_filterKey;
    QHash<QString, CachedItem> m_cache;
    QList<QPointer<QWidget>> m_rows;
    QList<QLabel *> m_headings;

    // The notices (with the failure notice above them), or the loading, failure or empty view.
    DesktopStateStack *m_states;
    QWidget *m_loadingView;
    QScrollArea *m_scroll;
    QWidget *m_box;
    QVBoxLayout *m_rowsLayout;
    DesktopLoadingMask *m_mask;
    QWidget *m_loadMoreRow;
    DesktopProgressRing *m_loadMoreRing;
    DesktopButton *m_loadMore;
};
