#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

// Where the page context keeps one value of a filter: the query's field, the draft beside it, the
// applied value, and the focused-element key of its input (empty: its focus is not kept).
struct DesktopListFilterKeys
{
    using Values = QMap<QString, QString>;

    QString query;
    QString draft;
    QString applied;
    QString focus;

    // The list page's keys: the draft under "draft.<query>" (or the page's own prefix, "draft:"), the
    // applied value under the query's name.
    static DesktopListFilterKeys of(const QString &query, const QString &focus,
                                    const QString &draftPrefix = QStringLiteral("draft."));
    // The first present of the draft key, the applied key and `current` (the controller's value).
    QString restored(const Values &stored, const QString &current) const;
};

// One filter of a list's filter bar. It owns its widget's draft and knows which page-context keys hold
// that draft and which focus key names each of its inputs, so a page saves, restores, clears and
// focuses its filters without knowing their kinds.
class DesktopListFilter
{
public:
    using Values = DesktopListFilterKeys::Values;
    // The controller's value of a query field.
    using Current = std::function<QString(const QString &query)>;

    DesktopListFilter() = default;
    virtual ~DesktopListFilter();
    DesktopListFilter(const DesktopListFilter &) = delete;
    DesktopListFilter &operator=(const DesktopListFilter &) = delete;

    virtual QWidget *widget() const = 0;
    // The key it stands under in a definition's order of filters.
    virtual QString orderKey() const = 0;
    // The keys of each of its values.
    virtual QList<DesktopListFilterKeys> keys() const = 0;
    // What a search applies: the draft by its query field.
    virtual void draftInto(Values &values) const = 0;
    // The drafts into the page context.
    virtual void saveInto(Values &stored) const = 0;
    // The drafts from the page context, else from the controller.
    virtual void restore(const Values &stored, const Current &current) = 0;
    // Back to no value.
    virtual void clear() = 0;
    // The focus key of the input that holds `now`, if one of its inputs does.
    virtual std::optional<QString> focusKeyOf(const QWidget *now) const = 0;
    // The input that takes the focus kept under `key`, or nullptr.
    virtual QWidget *focusTarget(const QString &key) const = 0;

protected:
    // Whether `now` is `area` or inside it.
    static bool holds(const QWidget *area, const QWidget *now);
};

// A filter whose draft is one chosen value (empty: all), kept under its one set of keys until a search
// applies it: saved, restored (else from the controller) and cleared by value, its focus kept while
// its widget holds it. A filter shows its draft in `draftChanged` and names the input that takes the
// focus back.
class DesktopListChoiceFilter : public DesktopListFilter
{
public:
    const QString &draft() const { return m_draft; }
    // Keeps `value` as the draft and shows it.
    void setDraft(const QString &value);

    QString orderKey() const override;
    QList<DesktopListFilterKeys> keys() const override;
    void draftInto(Values &values) const override;
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    void clear() override;
    std::optional<QString> focusKeyOf(const QWidget *now) const override;
    QWidget *focusTarget(const QString &key) const override;

protected:
    explicit DesktopListChoiceFilter(DesktopListFilterKeys keys);

    const DesktopListFilterKeys &filterKeys() const { return m_keys; }
    // The draft was set: shows it.
    virtual void draftChanged() = 0;
    // The input that takes the kept focus; nullptr while it cannot.
    virtual QWidget *focusInput() const = 0;

private:
    DesktopListFilterKeys m_keys;
    QString m_draft;
};
