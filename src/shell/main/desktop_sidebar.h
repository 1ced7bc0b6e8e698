#pragma once

#include "shell/navigation/desktop_destination.h"
#include "shell/navigation/desktop_navigation_catalog.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopShellBrand;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// What the shell hands the sidebar on every update.
struct DesktopSidebarInputs
{
    bool collapsed = false;
    DesktopDestination destination = DesktopDestination::workbench;
    QString activeTabId;
    // Several entries share the destination: the one of the active tab is selected.
    bool selectedByTab = false;
    int waitingCount = 0;
    int unreadTotal = 0;
    // The catalog's visible sections in catalog order, and its state.
    QList<DesktopNavigationSection> sections;
    bool loading = false;
    bool accessError = false;
};

// The dark navigation column: the brand, Home, Messages, the catalog's sections and the footer. It keeps
// one piece of state, the section whose entries are listed.
class DesktopSidebar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSidebar)

public:
    // The entry whose badge counts the waiting tasks.
    static inline const QString waitingEntryId = QStringLiteral("todo_wait");
    // The id the messages item's badge is asked by: the unread notices and warnings.
    static inline const QString messagesEntryId = QStringLiteral("desktop_messages");

    struct Actions
    {
        std::function<void(const DesktopNavigationEntry &entry)> openEntry;
        std::function<void()> openWorkbench;
        std::function<void()> openMessages;
        std::function<void()> refreshCatalog;
    };

    static constexpr int collapsedWidth = 54;
    static constexpr int expandedWidth = 200;

    explicit DesktopSidebar(Actions actions, QWidget *parent = nullptr);

    void setInputs(const DesktopSidebarInputs &inputs);
    const DesktopSidebarInputs &inputs() const { return m_inputs; }
    const std::optional<QString> &expandedSection() const { return m_expandedSection; }

    static QString emptyText();
    static QString failedText();
    static QString footerText();
    // Whether the entry is the selected item for the inputs.
    static bool isEntrySelected(const DesktopNavigationEntry &entry, const DesktopSidebarInputs &inputs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void toggleSection(const QString &title);
    std::optional<QString> sectionWithSelection() const;
    QWidget *entryItem(const DesktopNavigationEntry &entry);

    Actions m_actions;
    DesktopSidebarInputs m_inputs;
    bool m_hasInputs = false;
    std::optional<QString> m_expandedSection;
    DesktopShellBrand *m_brand;
    QWidget *m_fixedItems;
    QVBoxLayout *m_fixedLayout;
    QScrollArea *m_scroll;
    QLabel *m_footer;
};
