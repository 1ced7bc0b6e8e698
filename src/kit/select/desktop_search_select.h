/*
 * Splits a search select into a widget that knows only strings and row indexes, and a template
 * that keeps the typed values. Results go down as labels through setResults, and a picked index
 * comes back through the action set in the template's constructor, which turns it into a value
 * again. The split lets the lower class carry Q_OBJECT, which Qt's moc does not support in class
 * templates. Picking only reports the value, so the owner calls setValue to show it as chosen.
 */
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopOptionListView;
class DesktopSelectInput;
class DesktopSelectMenu;
class DesktopTextInput;
class QStackedLayout;

// The untyped body of DesktopSearchSelect: result labels in, picked indexes and search texts out.
class DesktopSearchSelectView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSearchSelectView)

public:
    static constexpr int maxMenuHeight = 274;

    explicit DesktopSearchSelectView(QWidget *parent = nullptr);

    void setResultLabels(const QStringList &labels);
    void setValueLabel(const std::optional<QString> &label);
    void setHint(const QString &hint);
    void setSelectEnabled(bool enabled);
    void setLoading(bool loading);
    void setFailed(bool failed);
    void setOnSearch(std::function<void(const QString &)> action);
    void setOnPickedIndex(std::function<void(int)> action);

    bool isSearching() const { return m_searching; }
    bool isLoading() const { return m_loading; }
    bool isFailed() const { return m_failed; }
    DesktopSelectInput *input() const { return m_input; }
    DesktopTextInput *searchField() const { return m_search; }
    DesktopSelectMenu *menu() const { return m_menu; }
    DesktopOptionListView *listView() const { return m_list; }
    QString searchText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool canPick() const;
    void activate();
    void search(const QString &text);
    void pickRow(int row);
    void moveFocusPastInput(bool next);
    void refreshRows();

    QStringList m_labels;
    bool m_enabled = true;
    bool m_loading = false;
    bool m_failed = false;
    bool m_searching = false;
    std::function<void(const QString &)> m_onSearch;
    std::function<void(int)> m_onPicked;
    QWidget *m_trigger;
    QStackedLayout *m_stack;
    DesktopSelectInput *m_input;
    DesktopTextInput *m_search;
    DesktopSelectMenu *m_menu;
    DesktopOptionListView *m_list;
};

// One value from a list the owner loads from the service while the user types. The owner numbers its
// searches, keeps only the latest answer and passes its results, loading and failure back in.
template <typename T>
class DesktopSearchSelect final : public DesktopSearchSelectView
{
public:
    using LabelOf = std::function<QString(const T &)>;

    // labelOf must hold a callable: an empty std::function throws std::bad_function_call at the
    // first result or value.
    explicit DesktopSearchSelect(LabelOf labelOf, QWidget *parent = nullptr)
        : DesktopSearchSelectView(parent)
        , m_labelOf(std::move(labelOf))
    {
        // An index outside the current results is dropped: with three results, 3 and -1 both do
        // nothing.
        setOnPickedIndex([this](int index) {
            if (m_onSelected && index >= 0 && index < m_results.size()) {
                m_onSelected(m_results.at(index));
            }
        });
    }

    void setResults(QList<T> results)
    {
        // Stored before the labels go out, so label i and m_results.at(i) belong together when a
        // pick arrives.
        m_results = std::move(results);
        QStringList labels;
        for (const T &result : std::as_const(m_results)) {
            labels.append(m_labelOf(result));
        }
        setResultLabels(labels);
    }
    const QList<T> &results() const { return m_results; }
    void setValue(std::optional<T> value)
    {
        m_value = std::move(value);
        setValueLabel(m_value ? std::optional<QString>(m_labelOf(*m_value)) : std::nullopt);
    }
    // The action gets a reference into m_results, so it must copy the value before it calls
    // setResults.
    void setOnSelected(std::function<void(const T &)> action) { m_onSelected = std::move(action); }

private:
    LabelOf m_labelOf;
    QList<T> m_results;
    // Kept apart from m_results, so new search results leave the chosen value as it is, even when
    // they don't contain it.
    std::optional<T> m_value;
    std::function<void(const T &)> m_onSelected;
};
