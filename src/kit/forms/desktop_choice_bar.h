#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopFlowLayout;

// A row of choice chips for a short fixed list, the chosen one filled; the chips wrap on a narrow
// form. A tap marks the workspace changed, then reports the chip's key. Each chip is named
// `name` + "-" + its key.
class DesktopChoiceBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopChoiceBar)

public:
    struct Choice
    {
        QString key;
        QString label;
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    explicit DesktopChoiceBar(const QString &name, std::function<void(const QString &)> onChosen,
                              QWidget *parent = nullptr);

    // Rebuilds the chips only when the keys, the chosen one or the state changed.
    void setChoices(const QList<Choice> &choices, const std::optional<QString> &current, bool enabled);

private:
    QString m_name;
    std::function<void(const QString &)> m_onChosen;
    DesktopFlowLayout *m_flow;
    QList<DesktopButton *> m_chips;
    QStringList m_keys;
    std::optional<QString> m_current;
    bool m_enabled = true;
};
