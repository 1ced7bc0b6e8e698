#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopDataTable;
class DesktopStateView;
class DesktopTablePagination;
class QStackedWidget;
class QWidget;

// The body of a base-data page: the table panel ("本页全选" above the table and its pagination; on a
// panel in the header layout) in a stack with the state view that stands in for it while the list
// loads or failed.
class DesktopBaseDataBody final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataBody)

public:
    // Object names are `name` followed by the part ("-body-state", "-select-all", "-panel").
    DesktopBaseDataBody(const QString &name, bool header, DesktopDataTable *table,
                        DesktopTablePagination *pagination, std::function<void()> toggleAll);

    QStackedWidget *stack() const { return m_stack; }
    // Shows the table, or the state view while `loading` (with `loadingText`) or for `error` (with
    // `retry`); true when the table shows. The list tool bar layout drops the retry while loading.
    bool show(bool loading, const std::optional<QString> &error, const QString &loadingText,
              const std::function<void()> &retry);
    bool isTableShown() const;
    // "本页全选", or "取消本页全选" once `all` rows are ticked.
    void syncSelectAll(bool shown, bool all, bool active);

private:
    bool m_header;
    QStackedWidget *m_stack = nullptr;
    DesktopStateView *m_state = nullptr;
    QString m_stateKey;
    QWidget *m_panel = nullptr;
    DesktopButton *m_selectAll = nullptr;
};
