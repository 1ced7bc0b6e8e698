#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopFlowLayout;
class DesktopIconButton;
class DesktopSelectMenu;
class DesktopTextInput;
class QHBoxLayout;
class QLabel;

// The pagination bar of a server-paged list: the total, a page-size menu, previous and next arrows
// around the numbered pages, and a jump box. It keeps no page state: the owner hands it the page, the
// page size and the total, and receives every wanted change through one callback, then reloads and
// hands the new values back. While loading, or while the owner disables it, nothing can be used.
class DesktopTablePagination final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTablePagination)

public:
    using ChangeCallback = std::function<void(int page, int pageSize)>;
    // An entry of the page list that stands for an ellipsis.
    static constexpr qint64 ellipsis = 0;

    explicit DesktopTablePagination(QWidget *parent = nullptr);
    ~DesktopTablePagination() override;

    // A page size of 0 or less counts as 1.
    void setState(int page, int pageSize, qint64 total);
    void setLoading(bool loading);
    void setControlsEnabled(bool enabled);
    void setPageSizes(const QList<int> &sizes);
    void setBarPadding(const QMargins &padding);
    void setOnChanged(ChangeCallback onChanged);

    int page() const { return m_page; }
    int pageSize() const { return m_pageSize; }
    qint64 total() const { return m_total; }
    bool isLoading() const { return m_loading; }
    // Enabled, not loading and at least one row.
    bool isAvailable() const;
    qint64 pageCount() const;
    bool isLegalPage(qint64 page) const;

    // The larger of 1 and the ceiling of total / page size, in 64 bits.
    static qint64 pageCount(qint64 total, int pageSize);

    DesktopSelectMenu *sizeMenu() const { return m_sizeMenu; }
    DesktopTextInput *jumpInput() const { return m_jump; }

private:
    class SizeButton;
    class PageButton;

    // The numbered pages around the current one, with ellipsis entries where pages are left out.
    static QList<qint64> pages(qint64 page, qint64 pageCount);
    // The positive sizes plus the current one, without repeats, ascending.
    static QList<int> sizes(const QList<int> &sizes, int current);

    void rebuild();
    void refreshAvailability();
    void rebuildPages();
    void rebuildSizes();
    void go();
    void chooseSize(int size);
    void requestPage(qint64 page);
    void toggleSizeMenu();
    void openSizeMenu();

    int m_page = 1;
    int m_pageSize = 10;
    qint64 m_total = 0;
    bool m_loading = false;
    bool m_enabled = true;
    QList<int> m_sizes{10, 20, 50, 100};
    ChangeCallback m_onChanged;

    QWidget *m_content;
    DesktopFlowLayout *m_flow;
    QLabel *m_totalLabel;
    DesktopSelectMenu *m_sizeMenu;
    SizeButton *m_sizeButton;
    QWidget *m_pager;
    QHBoxLayout *m_pagerLayout;
    DesktopIconButton *m_previous;
    DesktopIconButton *m_next;
    QList<QWidget *> m_pageItems;
    QWidget *m_jumpGroup;
    DesktopTextInput *m_jump;
    QList<int> m_shownSizes;
    int m_shownSize = -1;
};
