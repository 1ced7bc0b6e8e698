/*
 * Turns a list page's action definitions into tool bar buttons, table cell actions and row links,
 * and runs them when pressed. The constructor builds the buttons once, and sync refreshes them by
 * index from the definition. Actions run as coroutines that can outlast the page, so they hold it
 * in a QPointer and check it after waiting, before they touch the owner again; this counts on the
 * owner living as long as the page. A tool bar action is marked as running meanwhile, while a row
 * action may first ask in a dialog whose route is kept here.
 */
#include "kit/list_page/desktop_list_action_slots.h"

#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_question.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_delegate.h"

DesktopListActionSlots::DesktopListActionSlots(QWidget *page, const DesktopListPageDefinition &definition,
                                               std::function<bool()> busy, std::function<void()> changed)
    : m_page(page)
    , m_definition(definition)
    , m_busy(std::move(busy))
    , m_changed(std::move(changed))
{
    // Each definition appends exactly one button, in order, because sync pairs m_buttons[i] with
    // toolbarActions[i].
    for (qsizetype i = 0; i < m_definition.toolbarActions.size(); ++i) {
        const DesktopListPageDefinition::ToolbarAction &action = m_definition.toolbarActions[i];
        if (action.plainTone) {
            // Pressable only while it may run: see sync.
            auto *plain = new DesktopPlainButton(action.label, *action.plainTone);
            plain->setObjectName(action.objectName);
            m_buttons.append(plain);
            continue;
        }
        auto *button = new DesktopButton(action.label, action.filled || action.followsCreate
                                                           ? DesktopButton::Variant::Filled
                                                           : DesktopButton::Variant::Outlined);
        button->setObjectName(action.objectName);
        if (action.tone) {
            button->setToneColor(*action.tone);
        }
        if (!action.icon.isEmpty()) {
            button->setIconName(action.icon);
        }
        // Captures the index, not the action; runToolbarAction looks the action up and tests its
        // conditions again at the press.
        button->setOnPressed([this, i] { runToolbarAction(m_page, this, int(i)); });
        m_buttons.append(button);
    }
}

void DesktopListActionSlots::closeQuestion()
{
    if (m_questionRoute) {
        m_questionRoute->close();
    }
}

// Returns whether at least one action is allowed, and so shown; an action that is shown but
// inactive counts too.
bool DesktopListActionSlots::sync(bool locked)
{
    bool anyAction = false;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const DesktopListPageDefinition::ToolbarAction &action = m_definition.toolbarActions[i];
        // allowed decides whether the button shows, enabled only whether it can be pressed. A
        // condition that is not set counts as met.
        const bool allowed = !action.allowed || action.allowed();
        const bool active = !locked && !m_running.contains(int(i)) && (!action.enabled || action.enabled());
        QAbstractButton *button = m_buttons[i];
        button->setVisible(allowed);
        if (auto *plain = qobject_cast<DesktopPlainButton *>(button)) {
            plain->setOnPressed(
                active ? std::function<void()>([this, i] { runToolbarAction(m_page, this, int(i)); })
                       : std::function<void()>());
        } else {
            // The cast holds because the constructor builds only plain buttons and DesktopButtons.
            // This kind keeps the handler set there and only switches its active state.
            static_cast<DesktopButton *>(button)->setActive(active);
        }
        if (action.labelNow) {
            // The buttons name themselves by their label when built; a screen reader follows the new one.
            const QString label = action.labelNow();
            button->setText(label);
            button->setAccessibleName(label);
        }
        if (action.iconNow) {
            auto *filled = qobject_cast<DesktopButton *>(button);
            // The icon is set only when it differs from the present one; a plain button fails the
            // cast and is passed over.
            if (const QString icon = action.iconNow(); filled && filled->iconName() != icon) {
                filled->setIconName(icon);
            }
        }
        anyAction = anyAction || allowed;
    }
    return anyAction;
}

QList<DesktopTableCellAction>
DesktopListActionSlots::withRowActions(const QString &id, QList<DesktopTableCellAction> actions) const
{
    const bool locked = m_busy();
    const QList<DesktopListPageDefinition::RowAction> &rowActions = m_definition.rowActions;
    // The handlers built here run later and need a non-const owner; this method itself changes
    // nothing in it.
    auto *self = const_cast<DesktopListActionSlots *>(this);
    for (qsizetype i = 0; i < rowActions.size(); ++i) {
        if (rowActions[i].shownFor && !rowActions[i].shownFor(id)) {
            continue;
        }
        const auto enabledFor = rowActions[i].enabledFor;
        // Busy state and enabledFor are tested again at the press, since both may have changed
        // after the cell was built. The page is tested first, so self is not touched once the page
        // is gone.
        std::function<void()> run = [page = m_page, self, i, id, enabledFor] {
            if (page && !self->m_busy() && (!enabledFor || enabledFor(id))) {
                runRowAction(page, self, int(i), id);
            }
        };
        const bool enabled = !locked && (!enabledFor || enabledFor(id));
        // A disabled action stays in the cell with no handler, whereas one that shownFor rejects
        // is left out altogether.
        actions.append({rowActions[i].icon, rowActions[i].label, enabled ? run : nullptr});
    }
    return actions;
}

QList<DesktopListRowLink> DesktopListActionSlots::rowLinks(const QString &id, const QString &detailKey) const
{
    const DesktopListPageDefinition &spec = m_definition;
    const QString link = spec.actionsTextFor ? spec.actionsTextFor(id) : spec.actionsText;
    // Links exist only for a detail column on a page that opens details, with a link text that is
    // not empty. Without row actions the text must also come from actionsTextFor: a fixed
    // actionsText alone then gives no links.
    if (spec.actionsColumn != DesktopListPageDefinition::ActionsColumn::detail || !spec.opensDetail ||
        link.isEmpty() || (spec.rowActions.isEmpty() && !spec.actionsTextFor)) {
        return {};
    }
    return links(id, {detailKey, link, !m_busy(), DesktopPalette::accent});
}

QRect DesktopListActionSlots::rowLinkRect(const DesktopDataTable &table, const QString &id,
                                          const QString &key, const QString &detailKey) const
{
    const QRect row = table.pinnedRowRect(id);
    if (row.isEmpty()) {
        return {};
    }
    // Builds the row's links anew, because where a key lies depends on which actions this row
    // shows and on their labels.
    return DesktopListRowLinks::rectOf(DesktopTableDelegate::contentRect(row), rowLinks(id, detailKey), key);
}

QList<DesktopListRowLink> DesktopListActionSlots::links(const QString &id, DesktopListRowLink first) const
{
    const bool locked = m_busy();
    // The given link comes first, then the row actions in definition order. Disabled ones stay in
    // the list as inactive.
    QList<DesktopListRowLink> links{std::move(first)};
    for (qsizetype i = 0; i < m_definition.rowActions.size(); ++i) {
        const DesktopListPageDefinition::RowAction &action = m_definition.rowActions[i];
        if (action.shownFor && !action.shownFor(id)) {
            continue;
        }
        links.append({keyOf(i), action.labelFor ? action.labelFor(id) : action.label,
                      !locked && (!action.enabledFor || action.enabledFor(id)), action.color});
    }
    return links;
}

QString DesktopListActionSlots::keyOf(qsizetype index) const
{
    const QString &key = m_definition.rowActions[index].key;
    // The fallback uses the index in the definition, not the position among the shown links: with
    // actions 0 to 2 and the second hidden, the third is still "row-action-2", so runLink finds
    // the same action.
    return key.isEmpty() ? QStringLiteral("row-action-%1").arg(index) : key;
}

void DesktopListActionSlots::runLink(const QString &id, const QString &key)
{
    const QList<DesktopListPageDefinition::RowAction> &actions = m_definition.rowActions;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Compares with the same keyOf that named the links. A key that no row action has ends the
        // loop without effect.
        if (keyOf(i) == key && (!actions[i].enabledFor || actions[i].enabledFor(id))) {
            runRowAction(m_page, this, int(i), id);
            return;
        }
    }
}

QCoro::Task<void> DesktopListActionSlots::runToolbarAction(QPointer<QWidget> page,
                                                           DesktopListActionSlots *owner, int index)
{
    // A second press while the same action still runs is dropped here; other actions may run
    // beside it unless the page is busy.
    if (!page || owner->m_busy() || owner->m_running.contains(index)) {
        co_return;
    }
    const DesktopListPageDefinition::ToolbarAction &action = owner->m_definition.toolbarActions[index];
    // Tested again because the conditions may have changed since sync last set the button.
    if ((action.allowed && !action.allowed()) || (action.enabled && !action.enabled())) {
        co_return;
    }
    owner->m_running.insert(index);
    // Called after the insert, so a sync made in response already finds the index in m_running and
    // makes the button inactive.
    owner->m_changed();
    QCoro::Task<std::optional<QString>> running = DesktopListCore::failureTextOf(action.run);
    const std::optional<QString> failure = co_await std::move(running);
    // With the page gone the owner may be gone too, so neither m_running nor m_changed may be
    // touched.
    if (!page) {
        co_return;
    }
    // The mark is removed before the change is reported, so a sync then can make the button active
    // again; the failure text, if there is one, is shown last.
    owner->m_running.remove(index);
    owner->m_changed();
    if (failure) {
        DesktopToast::showError(page, *failure);
    }
}

QCoro::Task<void> DesktopListActionSlots::runRowAction(QPointer<QWidget> page, DesktopListActionSlots *owner,
                                                       int index, QString id)
{
    const DesktopListPageDefinition::RowAction &action = owner->m_definition.rowActions[index];
    if (!action.question) {
        // The function is copied and id is held by value, so the run does not depend on the row or
        // the definition while it waits.
        const auto run = action.run;
        QCoro::Task<std::optional<QString>> running =
            DesktopListCore::failureTextOf([run, id] { return run(id); });
        const std::optional<QString> failure = co_await std::move(running);
        if (page && failure) {
            DesktopToast::showError(page, *failure);
        }
        co_return;
    }
    // One question at a time: while a route is kept, a further row action that asks ends here.
    if (owner->m_questionRoute) {
        co_return;
    }
    const std::function<bool()> mayConfirm = action.mayConfirm;
    // The dialog's name is built from the page's, so a definition named "orders" gives
    // "orders-row-action-dialog". The title falls back to the action's label, and a missing
    // mayConfirm allows confirming.
    const DesktopListQuestion question{
        owner->m_definition.name + QStringLiteral("-row-action-dialog"),
        action.questionTitle.isEmpty() ? action.label : action.questionTitle,
        action.question(id),
        action.noRight,
        [mayConfirm] { return !mayConfirm || mayConfirm(); },
        [page, owner, index, id] { return runAskedRowAction(page, owner, index, id); },
        true,
        action.confirmLabel,
        action.tone};
    // The callback stores the route while the question is open, so that closeQuestion and
    // runAskedRowAction can close it.
    QCoro::Task<void> asked = DesktopListCore::ask(
        page, question, [owner](DesktopModalRoute *route) { owner->m_questionRoute = route; });
    co_await std::move(asked);
    // Forgets the finished question, so that the next one passes the check above; skipped when the
    // page is gone, as the owner may be too.
    if (page) {
        owner->m_questionRoute = nullptr;
    }
}

QCoro::Task<std::optional<QString>> DesktopListActionSlots::runAskedRowAction(QPointer<QWidget> page,
                                                                              DesktopListActionSlots *owner,
                                                                              int index, QString id)
{
    // Taken before the wait, so that closing needs neither page nor owner afterwards; the pointer
    // turns null if the dialog goes away meanwhile.
    QPointer<DesktopModalRoute> route = page ? owner->m_questionRoute : nullptr;
    const auto run = owner->m_definition.rowActions[index].run;
    QCoro::Task<std::optional<QString>> running =
        DesktopListCore::failureTextOf([run, id] { return run(id); });
    const std::optional<QString> failure = co_await std::move(running);
    // A failure goes back to the question as text and its route is left open; only success closes
    // it.
    if (failure) {
        co_return failure;
    }
    if (route) {
        route->close();
    }
    co_return std::nullopt;
}
