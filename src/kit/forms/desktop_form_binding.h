#pragma once

#include "kit/forms/desktop_choice_bar.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class DesktopChoiceInput;
class DesktopFormField;
class DesktopReadonlyInput;
class DesktopTextInput;
class QLabel;
class QObject;
class QWidget;
template <typename T>
class DesktopOptionSelect;
template <typename T>
class DesktopSearchSelect;

// How a bound control shows its value: a text (set only when it differs, so the caret stays), a
// readonly value, a date box's text, a select's options or a search select's results, each with its
// choice, a select's choices with its choice refused while a save runs or its list loads, a chip bar's
// chips with the current one and whether they are usable.
void desktopFormShowValue(DesktopTextInput *input, const QString &text);
void desktopFormShowValue(QLabel *label, const QString &text);
void desktopFormShowValue(DesktopReadonlyInput *input, const QString &text);
void desktopFormShowValue(DesktopChoiceInput *input, const QString &text);
template <typename T>
void desktopFormShowValue(DesktopOptionSelect<T> *select, const std::pair<QList<T>, std::optional<T>> &shown)
{
    select->setOptions(shown.first);
    select->setValue(shown.second);
}
template <typename T>
void desktopFormShowValue(DesktopOptionSelect<T> *select,
                          const std::tuple<QList<T>, std::optional<T>, bool, bool> &shown)
{
    select->show(std::get<0>(shown), std::get<1>(shown), std::get<2>(shown), std::get<3>(shown));
}
void desktopFormShowValue(
    DesktopChoiceBar *bar,
    const std::tuple<QList<DesktopChoiceBar::Choice>, std::optional<QString>, bool> &shown);
template <typename T>
void desktopFormShowValue(DesktopSearchSelect<T> *select, const std::pair<QList<T>, std::optional<T>> &shown)
{
    select->setResults(shown.first);
    select->setValue(shown.second);
}

// A form's fields bound once to the state they show. A page declares, as it makes each control, what
// of its state the control shows (`show`) and what its error is (`error`); `update`, run on every
// change of that state, writes into a control only what reads otherwise than it last wrote. A user's
// edit comes back through the control's callback into the state (a `DesktopFormValue` the page holds,
// or the controller), which updates the binding in turn. So a page writes no refresh pushing every
// value back into its widgets, and no setter per field.
class DesktopFormBinding final
{
public:
    // `page` is what an edit marks changed in its workspace; updates run only while `bound` holds (the
    // page's controller is still there), always when none is given.
    explicit DesktopFormBinding(QWidget *page, std::function<bool()> bound = {});
    ~DesktopFormBinding();
    DesktopFormBinding(const DesktopFormBinding &) = delete;
    DesktopFormBinding &operator=(const DesktopFormBinding &) = delete;

    // Shows what `read` gives through `write`: at the next update and at each one after where it reads
    // a value unequal to the one written last. A binding with a `guard` (a line item's cell) ends when
    // the guard goes.
    template <typename Read, typename Write>
    void show(QObject *guard, Read read, Write write)
    {
        using Value = std::decay_t<std::invoke_result_t<Read &>>;
        auto written = std::make_shared<std::optional<Value>>();
        add(guard, [read = std::move(read), write = std::move(write), written] {
            Value value = read();
            if (!*written || !(**written == value)) {
                write(value);
                *written = std::move(value);
            }
        });
    }
    template <typename Read, typename Write>
    void show(Read read, Write write)
    {
        show(nullptr, std::move(read), std::move(write));
    }

    // Shows what `read` gives in the control, the control's own way (`desktopFormShowValue`), for as long
    // as the control is there.
    template <typename Control, typename Read>
    void value(Control *control, Read read)
    {
        show(control, std::move(read),
             [control](const auto &shown) { desktopFormShowValue(control, shown); });
    }

    // Shows the field's error under it, none while `message` is empty.
    void error(DesktopFormField *field, std::function<QString()> message);

    // A step run at the start of every update, before the values are written (the frame reviewing its
    // error notice against the values as they are now).
    void beforeEachUpdate(std::function<void()> step);

    // Writes what changed since the last update. An update asked for while one runs is passed over:
    // the running one reads the state after it.
    void update();
    // While the binding writes its values, the edits the controls report back are its own.
    bool isWriting() const { return m_writing; }
    // Marks the page changed in its workspace.
    void markChanged() const;

private:
    struct Entry;
    void add(QObject *guard, std::function<void()> apply);

    QPointer<QWidget> m_page;
    std::function<bool()> m_bound;
    std::vector<std::function<void()>> m_before;
    std::vector<std::shared_ptr<Entry>> m_entries;
    bool m_writing = false;
};

// A value a form page holds itself until it builds its draft (the chosen project, the work day),
// updating the page's binding when it changes. `edit` is the user's: the page is marked changed when the
// value is another (told apart by `keyOf`, by equality when none); `load` is the form's own (a stored
// record's value).
template <typename Value>
class DesktopFormValue final
{
public:
    using KeyOf = std::function<QString(const Value &)>;

    explicit DesktopFormValue(DesktopFormBinding &binding, KeyOf keyOf = {}, Value initial = Value())
        : m_binding(binding)
        , m_value(std::move(initial))
        , m_keyOf(std::move(keyOf))
    {}
    DesktopFormValue(const DesktopFormValue &) = delete;
    DesktopFormValue &operator=(const DesktopFormValue &) = delete;

    const Value &value() const { return m_value; }
    const Value &operator*() const { return m_value; }
    const Value *operator->() const { return &m_value; }

    // What the user chose or typed; what the binding writes back comes in here as well and is passed over.
    void edit(Value value)
    {
        if (m_binding.isWriting()) {
            return;
        }
        if (m_keyOf ? m_keyOf(m_value) != m_keyOf(value) : !(m_value == value)) {
            m_binding.markChanged();
        }
        m_value = std::move(value);
        m_binding.update();
    }
    // The edit of a control that marks its own changes (a text input): stored and shown, no mark.
    void type(Value value)
    {
        if (m_binding.isWriting()) {
            return;
        }
        m_value = std::move(value);
        m_binding.update();
    }
    // What the form opens with; the caller updates the binding once it has loaded all of it.
    void load(Value value) { m_value = std::move(value); }

private:
    DesktopFormBinding &m_binding;
    Value m_value;
    KeyOf m_keyOf;
};

// The rows of a form's line items as a value the page holds, each row under a key it keeps while rows
// are added or removed (the key its cells are made and found by).
template <typename Values>
class DesktopFormRows final
{
public:
    struct Row
    {
        int key = 0;
        Values values;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // Starts with one empty row, or with none for a section that may stand empty (a split that has
    // no lines until the user adds one).
    explicit DesktopFormRows(DesktopFormBinding &binding, bool startsWithOneRow = true)
        : m_keepsOneRow(startsWithOneRow)
        , m_rows(binding, {}, startsWithOneRow ? QList<Row>{Row{m_nextKey++, Values()}} : QList<Row>{})
    {}

    const QList<Row> &rows() const { return *m_rows; }
    qsizetype size() const { return m_rows->size(); }
    QList<int> keys() const
    {
        QList<int> keys;
        for (const Row &row : *m_rows) {
            keys.append(row.key);
        }
        return keys;
    }
    QList<Values> values() const
    {
        QList<Values> values;
        for (const Row &row : *m_rows) {
            values.append(row.values);
        }
        return values;
    }
    int indexOf(int key) const
    {
        for (int index = 0; index < m_rows->size(); ++index) {
            if (m_rows->at(index).key == key) {
                return index;
            }
        }
        return -1;
    }
    // The values of the row under `key`, empty ones once it is gone.
    Values valuesOf(int key) const
    {
        const int index = indexOf(key);
        return index < 0 ? Values() : m_rows->at(index).values;
    }

    // The user's edits: a row added at the end or one removed, each marking the page changed.
    void add() { m_rows.edit(*m_rows + QList<Row>{Row{m_nextKey++, Values()}}); }
    void remove(int index)
    {
        if (index >= 0 && index < m_rows->size()) {
            QList<Row> rows = *m_rows;
            rows.removeAt(index);
            m_rows.edit(std::move(rows));
        }
    }
    // The user's edit of one value of a row: a choice marks the page changed when it is another; a
    // typed entry does not, its cell marks the change itself.
    template <typename Member, typename Value>
    void edit(int index, Member Values::*member, Value value, bool typed)
    {
        if (index < 0 || index >= m_rows->size()) {
            return;
        }
        QList<Row> rows = *m_rows;
        rows[index].values.*member = std::move(value);
        typed ? m_rows.type(std::move(rows)) : m_rows.edit(std::move(rows));
    }
    // What the form opens with (a stored record's rows; one empty row when it has none, unless the
    // rows may stand empty).
    void load(const QList<Values> &values)
    {
        QList<Row> rows;
        for (const Values &row : values) {
            rows.append({m_nextKey++, row});
        }
        if (rows.isEmpty() && m_keepsOneRow) {
            rows.append({m_nextKey++, Values()});
        }
        m_rows.load(std::move(rows));
    }
    // The form's own clearing of every row (the values they were made for are gone): shown, no mark.
    void clear()
    {
        if (!m_rows->isEmpty()) {
            m_rows.type({});
        }
    }

private:
    bool m_keepsOneRow = true;
    int m_nextKey = 0;
    DesktopFormValue<QList<Row>> m_rows;
};
