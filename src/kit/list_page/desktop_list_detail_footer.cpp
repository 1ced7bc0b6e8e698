/*
 * Keeps the footer buttons of a detail dialog in step with the record it shows. sync() works out
 * which buttons are wanted, hands the dialog a new row only when that differs from what is there,
 * and refreshes the labels and the pressable state on every call. A press asks for the shown
 * record at that moment, so a button kept from one record to the next acts on the right one. Edit
 * and delete go straight out through the calls; the definition's own actions run in a coroutine
 * that tells a failure or closes the dialog.
 */
#include "kit/list_page/desktop_list_detail_footer.h"

#include "core/errors.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_palette.h"

DesktopListDetailFooter::DesktopListDetailFooter(QWidget *page, const DesktopListPageDefinition::Detail &spec,
                                                 Calls calls)
    : m_page(page)
    , m_spec(spec)
    , m_calls(std::move(calls))
{}

void DesktopListDetailFooter::sync(DesktopDetailDialog *dialog, bool edits, bool deletes)
{
    const DesktopListPageDefinition::Detail &spec = m_spec;
    const std::optional<QString> shown = m_calls.shown();
    // Without a rule of the definition a record may change, even when none is shown here; with a
    // rule there must be a shown record that passes it.
    const bool changeable = !spec.changeable || (shown && spec.changeable(*shown));
    const bool wantsEdit = edits && changeable;
    const bool wantsDelete = spec.deletes && deletes && changeable;
    // Buttons kept from a dialog that closed are that dialog's and go with it: a dialog opened before
    // the closed one is deleted gets buttons of its own.
    if (m_editButton && !dialog->isAncestorOf(m_editButton)) {
        m_editButton = nullptr;
    }
    if (m_deleteButton && !dialog->isAncestorOf(m_deleteButton)) {
        m_deleteButton = nullptr;
    }
    // One slot per action of the definition, at the same index, with new slots null. The press
    // handlers below keep that index, so the order of the actions must not change while the footer
    // lives.
    m_actionButtons.resize(spec.actions.size());
    bool actionsChanged = false;
    QList<bool> wantsAction;
    for (qsizetype i = 0; i < spec.actions.size(); ++i) {
        QPointer<DesktopButton> &button = m_actionButtons[i];
        if (button && !dialog->isAncestorOf(button)) {
            button = nullptr;
        }
        // An action without a rule of its own is wanted for any shown record; with no record
        // shown, none is.
        wantsAction.append(shown && (!spec.actions[i].shownFor || spec.actions[i].shownFor(*shown)));
        // Counts both ways: an action wanted but without a button, and a button whose action is no
        // longer wanted.
        actionsChanged = actionsChanged || wantsAction[i] != bool(button);
    }
    // When the wanted buttons are just those already there, the row is left alone, and a button is
    // not replaced while the user is on it.
    if (wantsEdit != bool(m_editButton) || wantsDelete != bool(m_deleteButton) || actionsChanged) {
        QList<QWidget *> actions;
        if (wantsEdit) {
            if (!m_editButton) {
                m_editButton = new DesktopButton(spec.editLabel, DesktopButton::Variant::Outlined);
                m_editButton->setObjectName(spec.editName);
                m_editButton->setIconName(QStringLiteral("edit"));
                // The page guard is read before the footer is touched: with the page gone the id
                // stays empty and nothing is called.
                m_editButton->setOnPressed([page = m_page, this] {
                    const std::optional<QString> id = page ? m_calls.shown() : std::nullopt;
                    if (id) {
                        m_calls.edit(*id);
                    }
                });
            }
            actions.append(m_editButton);
        }
        if (wantsDelete) {
            if (!m_deleteButton) {
                m_deleteButton = new DesktopButton(spec.deleteLabel, DesktopButton::Variant::Filled);
                m_deleteButton->setObjectName(spec.deleteName);
                m_deleteButton->setIconName(QStringLiteral("delete_outline"));
                m_deleteButton->setToneColor(DesktopPalette::error);
                m_deleteButton->setOnPressed([page = m_page, this] {
                    const std::optional<QString> id = page ? m_calls.shown() : std::nullopt;
                    if (id) {
                        m_calls.remove(*id);
                    }
                });
            }
            // Delete stands behind edit unless the definition wants it first; the definition's own
            // actions follow both in either case.
            if (spec.deleteBeforeEdit) {
                actions.prepend(m_deleteButton);
            } else {
                actions.append(m_deleteButton);
            }
        }
        for (qsizetype i = 0; i < spec.actions.size(); ++i) {
            QPointer<DesktopButton> &button = m_actionButtons[i];
            if (!wantsAction[i]) {
                // Left out: the dialog deletes it.
                button = nullptr;
                continue;
            }
            if (!button) {
                const DesktopListPageDefinition::Detail::Action &action = spec.actions[i];
                button = new DesktopButton(action.label, action.filled ? DesktopButton::Variant::Filled
                                                                       : DesktopButton::Variant::Outlined);
                button->setObjectName(action.objectName);
                if (!action.icon.isEmpty()) {
                    button->setIconName(action.icon);
                }
                button->setOnPressed([page = m_page, this, i] {
                    const std::optional<QString> id = page ? m_calls.shown() : std::nullopt;
                    // Asked again at the press, as the list may have become busy since the last
                    // sync() set the button's state.
                    if (id && !m_calls.busy()) {
                        runAction(page, this, int(i), *id);
                    }
                });
            }
            actions.append(button);
        }
        // Buttons left out are deleted by the dialog.
        dialog->setActions(actions);
    }
    for (qsizetype i = 0; i < spec.actions.size(); ++i) {
        if (DesktopButton *button = m_actionButtons[i]) {
            const DesktopListPageDefinition::Detail::Action &action = spec.actions[i];
            const bool changing = m_calls.changing();
            // While a change of the list runs, each own action with a running label shows it, not
            // just the one pressed; an action without one keeps its usual label.
            button->setText(changing && !action.runningLabel.isEmpty() ? action.runningLabel : action.label);
            button->setActive(!m_calls.busy());
        }
    }
    // The kept button names the record shown now (a dialog opened on another kind of record).
    if (m_editButton && spec.editLabelOf && shown) {
        m_editButton->setText(spec.editLabelOf(*shown));
    }
    if (m_deleteButton) {
        m_deleteButton->setActive(!m_calls.busy());
    }
}

// Runs one action of the definition on `id`; its answer true closes the dialog. The footer pointer
// is not guarded itself, so after the wait it may be used only once the page is known to be there.
QCoro::Task<void> DesktopListDetailFooter::runAction(QPointer<QWidget> page, DesktopListDetailFooter *footer,
                                                     int index, QString id)
{
    // A copy of the function, which stays whole for as long as the coroutine runs, whatever
    // becomes of the footer.
    const auto run = footer->m_spec.actions[index].run;
    bool closes = false;
    // Kept until after the handler, so that one test of the page covers both the toast and the
    // closing.
    std::exception_ptr failure;
    try {
        // The call stands inside the try as well, so a failure thrown before the first wait is
        // told like a later one.
        QCoro::Task<bool> running = run(id);
        closes = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page) {
        co_return;
    }
    if (failure) {
        DesktopToast::showError(page, failureListText(failure));
    } else if (closes) {
        footer->m_calls.close();
    }
}
