#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class DesktopErrorNotice;
class DesktopLoadingMask;
class DesktopPanel;
class DesktopStateView;
class QStackedLayout;

// The body every list page puts into its workspace: a panel holding the list tool bar, 15 pixels, the
// load error with its retry (only while the last load failed), the table under a loading mask
// ("正在加载" and the list's name) taking the remaining height, and the table footer. While no column
// is chosen a neutral state view stands in for the table.
class DesktopListTableBody final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListTableBody)

public:
    static constexpr int toolbarGap = 15;

    // Takes ownership of the parts; any of them may be nullptr except the table.
    DesktopListTableBody(const QString &listName, QWidget *toolbar, QWidget *table, QWidget *footer,
                         QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const;
    // An empty message removes the notice.
    void setError(const QString &message, std::function<void()> retry = {});
    // The error row's retry text in place of "重试".
    void setRetryLabel(const QString &label);
    // Shows the state view with the message in place of the table while no column is chosen.
    void setColumnsEmpty(bool empty, const QString &message = QStringLiteral("请选择要显示的列"));
    bool isColumnsEmpty() const;

    DesktopPanel *panel() const { return m_panel; }
    DesktopLoadingMask *loadingMask() const { return m_mask; }
    DesktopErrorNotice *errorNotice() const { return m_error; }
    DesktopStateView *columnsEmptyView() const { return m_emptyColumns; }

private:
    DesktopPanel *m_panel;
    DesktopErrorNotice *m_error;
    DesktopLoadingMask *m_mask;
    DesktopStateView *m_emptyColumns;
    QStackedLayout *m_stack;
};
