#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class DesktopSelectInput;
class DesktopSelectMenu;

// What a form select shows besides the chosen label.
struct DesktopFormSelectTexts
{
    QString placeholder = QStringLiteral("请选择");
    // Shown, with the select inactive, while nothing is listed. Without it an empty select stays usable
    // and a tap runs its empty action instead of opening.
    std::optional<QString> empty = QStringLiteral("暂无可选项");
    // Shown while the list loads; the select is inactive meanwhile.
    QString loading;
};

// The part of a form select that knows no option type: the input that shows the choice, the menu it
// opens and its entries, each named `name` + "-option-" + the entry's key.
class DesktopFormSelectCore : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormSelectCore)

public:
    DesktopSelectInput *input() const { return m_input; }
    // The control a field holds.
    DesktopSelectMenu *menu() const { return m_menu; }
    const QString &name() const { return m_name; }
    // Runs on a tap while nothing is listed, for a select without an empty text.
    void setOnEmpty(std::function<void()> action);
    // Runs on a tap instead of opening at once (a list loaded first, say); it calls `openMenu` when the
    // entries are there.
    void setOnOpen(std::function<void()> action);
    // Opens the menu over the entries, or runs the empty action while nothing is listed.
    void openMenu();
    // The least width of the menu's entries; 0 for their natural width.
    void setEntryMinimumWidth(int width);
    bool isUsable() const { return m_usable; }

protected:
    DesktopFormSelectCore(const QString &name, DesktopFormSelectTexts texts, QObject *parent);

    struct Entry
    {
        QString key;
        QString label;
    };
    // Shows the chosen label (empty for none) and keeps the entries the menu lists when opened.
    void showEntries(QList<Entry> entries, const std::optional<QString> &chosenKey,
                     const QString &chosenLabel, bool submitting, bool loading);
    virtual void choose(int index) = 0;

private:
    QString m_name;
    DesktopFormSelectTexts m_texts;
    DesktopSelectInput *m_input;
    DesktopSelectMenu *m_menu;
    QList<Entry> m_entries;
    std::optional<QString> m_chosenKey;
    std::function<void()> m_onEmpty;
    std::function<void()> m_onOpen;
    int m_entryMinimumWidth = 0;
    bool m_usable = false;
};

// A drop-down of options of one kind: shows the chosen option's label (kept when it is not listed),
// the placeholder, or the empty or loading text; usable while something is listed, nothing loads and no
// save runs. `label` and `key` read an option; the key names the menu entry and marks the chosen one.
template <typename Option>
class DesktopFormSelect final : public DesktopFormSelectCore
{
public:
    using Text = std::function<QString(const Option &)>;

    DesktopFormSelect(const QString &name, Text label, Text key, DesktopFormSelectTexts texts = {},
                      QObject *parent = nullptr)
        : DesktopFormSelectCore(name, std::move(texts), parent)
        , m_label(std::move(label))
        , m_key(std::move(key))
    {}

    void setOnChosen(std::function<void(const Option &)> action) { m_onChosen = std::move(action); }
    // What the box shows of the chosen option when it is shorter than its entry (a name without the
    // details the menu lists beside it); the entry's label unless given.
    void setChosenLabel(Text label) { m_chosenLabel = std::move(label); }

    void show(const QList<Option> &choices, const std::optional<Option> &chosen, bool submitting,
              bool loading = false)
    {
        m_choices = choices;
        QList<Entry> entries;
        entries.reserve(choices.size());
        for (const Option &choice : choices) {
            entries.append({m_key(choice), m_label(choice)});
        }
        showEntries(std::move(entries), chosen ? std::optional<QString>(m_key(*chosen)) : std::nullopt,
                    chosen ? (m_chosenLabel ? m_chosenLabel(*chosen) : m_label(*chosen)) : QString(),
                    submitting, loading);
    }

    const QList<Option> &choices() const { return m_choices; }

protected:
    void choose(int index) override
    {
        if (index < 0 || index >= m_choices.size() || !m_onChosen) {
            return;
        }
        // A copy: the action may show the select again.
        const Option chosen = m_choices.at(index);
        m_onChosen(chosen);
    }

private:
    Text m_label;
    Text m_key;
    Text m_chosenLabel;
    QList<Option> m_choices;
    std::function<void(const Option &)> m_onChosen;
};
