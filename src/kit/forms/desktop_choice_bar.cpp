/*
 * Turns a list of choices, a current key and an enabled flag into chips in a flow layout. A change
 * in these drops the old chips and makes new ones; none is restyled in place. A press only reports
 * its key, so the filled chip moves when the owner calls setChoices again with the new current
 * key.
 */
#include "kit/forms/desktop_choice_bar.h"

#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

DesktopChoiceBar::DesktopChoiceBar(const QString &name, std::function<void(const QString &)> onChosen,
                                   QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_onChosen(std::move(onChosen))
    , m_flow(new DesktopFlowLayout(this, 8, 8))
{
    setObjectName(name);
    m_flow->setContentsMargins(0, 0, 0, 0);
}

void DesktopChoiceBar::setChoices(const QList<Choice> &choices, const std::optional<QString> &current,
                                  bool enabled)
{
    QStringList keys;
    for (const Choice &choice : choices) {
        keys.append(choice.key);
    }
    // Labels are not compared: the same keys with other labels keep the chips already made.
    if (keys == m_keys && current == m_current && enabled == m_enabled && !m_chips.isEmpty()) {
        return;
    }
    m_keys = keys;
    m_current = current;
    m_enabled = enabled;
    // A chip may be the sender of the tap that led here: it goes on a later turn.
    for (DesktopButton *chip : std::as_const(m_chips)) {
        m_flow->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    for (const Choice &choice : choices) {
        const bool selected = current == choice.key;
        auto *chip = new DesktopButton(
            choice.label, selected ? DesktopButton::Variant::Filled : DesktopButton::Variant::Outlined, this);
        chip->setObjectName(m_name + QStringLiteral("-") + choice.key);
        chip->setMinimumButtonSize(QSize(88, 32));
        chip->setActive(enabled);
        const QString key = choice.key;
        // The key is captured by copy because `choice` ends with this loop while the chip lives
        // on. The change is marked before the callback runs, as the callback may call setChoices
        // and retire this very chip.
        chip->setOnPressed([this, key] {
            if (!m_enabled) {
                return;
            }
            DesktopWorkspaceEditScope::markChanged(this);
            m_onChosen(key);
        });
        m_flow->addWidget(chip);
        m_chips.append(chip);
    }
    updateGeometry();
}
