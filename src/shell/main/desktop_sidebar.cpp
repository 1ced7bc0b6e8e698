/*
 * Shows the navigation column: a brand, the fixed Home and messages rows, a scrolling list of
 * sections and a footer. setInputs stores a snapshot, decides which section is open and calls
 * rebuild, which throws the rows away and makes new ones from the snapshot. At most one section is
 * open at a time, remembered by its title in m_expandedSection, which toggleSection and the Home
 * row change as well. Clicks go out through the callbacks in m_actions, and a new selection shows
 * once the owner passes new inputs.
 */
#include "shell/main/desktop_sidebar.h"

#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_shell_brand.h"
#include "shell/main/desktop_shell_icons.h"
#include "shell/main/desktop_shell_sidebar_group.h"
#include "shell/main/desktop_shell_sidebar_item.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// rebuild leaves the section with this title out of the list, because the fixed messages row
// already stands for it. The match is by title, so the text has to equal the section's own.
const QString messagesSectionTitle = QStringLiteral("消息");

// Compares titles and entries position by position, so the same sections in another order count as
// different. An entry is judged by id, title and destination alone.
bool sameSections(const QList<DesktopNavigationSection> &a, const QList<DesktopNavigationSection> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Equal sizes are established before the inner loop, which uses one index for both entry
        // lists.
        if (a.at(i).title != b.at(i).title || a.at(i).entries.size() != b.at(i).entries.size()) {
            return false;
        }
        for (qsizetype j = 0; j < a.at(i).entries.size(); ++j) {
            const DesktopNavigationEntry &x = a.at(i).entries.at(j);
            const DesktopNavigationEntry &y = b.at(i).entries.at(j);
            if (x.id() != y.id() || x.title() != y.title() || x.destination() != y.destination()) {
                return false;
            }
        }
    }
    return true;
}

bool holdsEntry(const DesktopNavigationSection &section, const QString &id)
{
    return std::any_of(section.entries.cbegin(), section.entries.cend(),
                       [&id](const DesktopNavigationEntry &entry) { return entry.id() == id; });
}

QLabel *plainLabel(const QString &text, const QString &objectName, const QColor &color, int pixelSize)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    // QLabel would otherwise guess the format and could render text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Sets up the frame only; the rows first appear with setInputs. m_fixedLayout is built on
// m_fixedItems, so the class has to declare m_fixedItems before it.
DesktopSidebar::DesktopSidebar(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_brand(new DesktopShellBrand(false))
    , m_fixedItems(new QWidget)
    , m_fixedLayout(new QVBoxLayout(m_fixedItems))
    , m_scroll(new QScrollArea)
    , m_footer(
          plainLabel(footerText(), QStringLiteral("desktop-sidebar-footer"), DesktopPalette::lightText, 12))
{
    setObjectName(QStringLiteral("desktop-sidebar"));
    m_fixedLayout->setContentsMargins(0, 4, 0, 0);
    m_fixedLayout->setSpacing(0);
    m_scroll->setObjectName(QStringLiteral("desktop-sidebar-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the viewport's width, so its rows span the column in either sidebar
    // width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list stands on the sidebar's dark colour, not on the light default of a scroll area.
    QPalette dark = m_scroll->palette();
    dark.setColor(QPalette::Window, DesktopPalette::slate);
    dark.setColor(QPalette::Base, DesktopPalette::slate);
    m_scroll->setPalette(dark);
    m_scroll->viewport()->setPalette(dark);
    m_scroll->viewport()->setAutoFillBackground(true);
    // A slim handle on the dark column in place of the light default bar with its arrows, which would
    // take a sixth of the collapsed sidebar's width.
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 32px; }"
                       "QScrollBar::handle:vertical:hover { background: %3; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(DesktopPalette::slate.name(), DesktopPalette::slateText.name(),
                 DesktopPalette::lightText.name()));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setFixedHeight(36);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_brand);
    layout->addWidget(m_fixedItems);
    // The list alone stretches, so brand, fixed rows and footer stay in place while it scrolls.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_footer);
    setFixedWidth(expandedWidth);
}

QString DesktopSidebar::emptyText()
{
    return QStringLiteral("暂无可用功能");
}

QString DesktopSidebar::failedText()
{
    return QStringLiteral("功能权限加载失败");
}

QString DesktopSidebar::footerText()
{
    return QStringLiteral("桌面管理端");
}

// The destination has to match first. Entries may share one, and then selectedByTab decides: if A
// and B have the same destination and B's tab is active, only B is selected with the flag set,
// while both are without it.
bool DesktopSidebar::isEntrySelected(const DesktopNavigationEntry &entry, const DesktopSidebarInputs &inputs)
{
    if (entry.destination() != inputs.destination) {
        return false;
    }
    return !inputs.selectedByTab || inputs.activeTabId == entry.id();
}

// Gives the title of the first section, in display order, that holds a selected entry. The
// messages section is searched too although rebuild does not draw it, so a selection found there
// leaves the visible groups folded.
std::optional<QString> DesktopSidebar::sectionWithSelection() const
{
    for (const DesktopNavigationSection &section : m_inputs.sections) {
        for (const DesktopNavigationEntry &entry : section.entries) {
            if (isEntrySelected(entry, m_inputs)) {
                return section.title;
            }
        }
    }
    return std::nullopt;
}

void DesktopSidebar::setInputs(const DesktopSidebarInputs &inputs)
{
    const bool first = !m_hasInputs;
    // Has to be worked out before m_inputs is overwritten, since it compares old with new. An
    // update that changes just a count, say unreadTotal from 3 to 4, does not search again, so a
    // section the user opened or folded by hand stays that way.
    const bool searchAgain = first || !sameSections(inputs.sections, m_inputs.sections) ||
                             inputs.destination != m_inputs.destination ||
                             inputs.activeTabId != m_inputs.activeTabId ||
                             inputs.selectedByTab != m_inputs.selectedByTab;
    m_inputs = inputs;
    m_hasInputs = true;
    if (searchAgain) {
        const std::optional<QString> found = sectionWithSelection();
        // The first inputs set the open section even when nothing is selected. Later a search
        // without a result keeps the section that is open, instead of folding it when the
        // selection moves to a place outside the list.
        if (found || first) {
            m_expandedSection = found;
        }
    }
    // Runs even when the search was skipped, because counts, the collapsed state, loading and
    // errors also show in the rows.
    rebuild();
}

void DesktopSidebar::toggleSection(const QString &title)
{
    // An empty optional equals no title, so with nothing open the clicked section opens. Opening
    // one replaces the previous title, which folds that section.
    if (m_expandedSection == title) {
        m_expandedSection.reset();
    } else {
        m_expandedSection = title;
    }
    rebuild();
}

QWidget *DesktopSidebar::entryItem(const DesktopNavigationEntry &entry)
{
    // The click handler outlives this call, and the reference may point into m_inputs, which the
    // next setInputs replaces, so the handler keeps its own copy.
    const DesktopNavigationEntry copy = entry;
    // The waiting count goes to the entry with waitingEntryId; the others get 0.
    auto *item = new DesktopShellSidebarItem(
        DesktopShellIcons::featureIcon(entry.id()), entry.title(), m_inputs.collapsed,
        isEntrySelected(entry, m_inputs),
        [this, copy] {
            if (m_actions.openEntry) {
                m_actions.openEntry(copy);
            }
        },
        true, entry.id() == DesktopSidebar::waitingEntryId ? m_inputs.waitingCount : 0);
    item->setObjectName(QStringLiteral("desktop-sidebar-item-") + entry.id());
    return item;
}

// Rebuilds the rows from m_inputs and m_expandedSection and changes neither, so both have to be up
// to date before the call. It can run from inside a row's own click, by way of toggleSection or of
// an action that leads to setInputs.
void DesktopSidebar::rebuild()
{
    const bool collapsed = m_inputs.collapsed;
    setFixedWidth(collapsed ? collapsedWidth : expandedWidth);
    m_brand->setCollapsed(collapsed);
    m_footer->setVisible(!collapsed);

    // Rows are replaced on every update; the old ones go after the event that may still run in one.
    while (QLayoutItem *old = m_fixedLayout->takeAt(0)) {
        if (QWidget *widget = old->widget()) {
            // Deletion waits for the event loop, so the old row is hidden now to keep it from
            // showing beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt passes on ownership of the layout item, which is separate from the widget it held
        // and can go at once.
        delete old;
    }
    auto *home = new DesktopShellSidebarItem(DesktopShellIcons::homeIcon(), QStringLiteral("首页"), collapsed,
                                             m_inputs.destination == DesktopDestination::workbench, [this] {
                                                 // Folds the open section in the state alone; the
                                                 // rows show it at the next rebuild.
                                                 m_expandedSection.reset();
                                                 if (m_actions.openWorkbench) {
                                                     m_actions.openWorkbench();
                                                 }
                                             });
    home->setObjectName(QStringLiteral("desktop-sidebar-home"));
    m_fixedLayout->addWidget(home);
    auto *messages = new DesktopShellSidebarItem(
        DesktopShellIcons::messagesIcon(), QStringLiteral("消息"), collapsed,
        m_inputs.destination == DesktopDestination::messages,
        [this] {
            if (m_actions.openMessages) {
                m_actions.openMessages();
            }
        },
        false, m_inputs.unreadTotal);
    messages->setObjectName(QStringLiteral("desktop-sidebar-messages"));
    m_fixedLayout->addWidget(messages);

    // Read before the list is swapped, because the scroll bar's value does not survive the change
    // of widget.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("desktop-sidebar-sections"));
    // The list paints no background of its own, so the viewport's dark fill shows through.
    list->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool noSections = m_inputs.sections.isEmpty();
    // The three notices appear only while there are no sections, so sections already present stay
    // on screen during a reload or after a failed one. Loading is tested first: with an earlier
    // error still set, the ring shows and not the retry row. The collapsed sidebar shows the ring
    // but neither of the texts.
    if (m_inputs.loading && noSections) {
        auto *spinner = new DesktopProgressRing(DesktopPalette::lightText, 18, 2);
        spinner->setObjectName(QStringLiteral("desktop-sidebar-loading"));
        spinner->setContentsMargins(0, 10, 0, 10);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_inputs.accessError && noSections && !collapsed) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("desktop-sidebar-failed"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(18, 8, 8, 8);
        line->setSpacing(6);
        line->addWidget(new DesktopIconView(QStringLiteral("error_outline"), 16, DesktopPalette::error));
        line->addWidget(plainLabel(failedText(), QStringLiteral("desktop-sidebar-failed-text"),
                                   QColor(226, 232, 240), 13),
                        1);
        auto *retry =
            new DesktopIconButton(QStringLiteral("refresh"), QStringLiteral("重试加载功能权限"), 28, 16);
        retry->setObjectName(QStringLiteral("desktop-sidebar-retry"));
        retry->setColor(DesktopPalette::lightText);
        retry->setOnPressed([this] {
            if (m_actions.refreshCatalog) {
                m_actions.refreshCatalog();
            }
        });
        line->addWidget(retry);
        column->addWidget(row);
    } else if (!m_inputs.loading && !m_inputs.accessError && noSections && !collapsed) {
        auto *empty =
            plainLabel(emptyText(), QStringLiteral("desktop-sidebar-empty"), DesktopPalette::lightText, 13);
        empty->setContentsMargins(18, 10, 8, 10);
        column->addWidget(empty);
    }
    // as_const keeps the range-for from detaching, and so copying, the shared Qt list.
    for (const DesktopNavigationSection &section : std::as_const(m_inputs.sections)) {
        if (section.title == messagesSectionTitle) {
            continue;
        }
        // Collapsed, the entries of all listed sections follow one another without group headings.
        // m_expandedSection is left alone, so the same section is open when the sidebar widens
        // again.
        if (collapsed) {
            for (const DesktopNavigationEntry &entry : section.entries) {
                column->addWidget(entryItem(entry));
            }
            continue;
        }
        const bool expanded = m_expandedSection == section.title;
        const QString title = section.title;
        // The waiting count moves between heading and entry: with 5 waiting, a folded group that
        // holds the entry shows 5, and once it is open the heading gets 0 and the entry's own row
        // shows the 5. The handler captures a copy of the title because the section lives in
        // m_inputs.
        auto *group = new DesktopShellSidebarGroup(
            DesktopShellIcons::sectionIcon(section.title), section.title, expanded,
            [this, title] { toggleSection(title); },
            !expanded && holdsEntry(section, DesktopSidebar::waitingEntryId) ? m_inputs.waitingCount : 0);
        group->setObjectName(QStringLiteral("desktop-sidebar-group-") + section.title);
        column->addWidget(group);
        if (expanded) {
            for (const DesktopNavigationEntry &entry : section.entries) {
                column->addWidget(entryItem(entry));
            }
        }
    }
    // Keeps the rows together at the top when the list is shorter than the viewport.
    column->addStretch(1);
    // takeWidget hands the old list back undeleted. setWidget would delete it on the spot, along
    // with the row or heading whose click may have led here.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The list gets its layout and rows before this call, as QScrollArea requires for the size to
    // come out right.
    m_scroll->setWidget(list);
    // The scroll bar limits the value to its new range, so after a section folds the position may
    // end up at the bottom of the shorter list.
    m_scroll->verticalScrollBar()->setValue(scrollValue);
}

void DesktopSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::slate);
}
