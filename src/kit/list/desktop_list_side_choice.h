#pragma once

#include "kit/list/desktop_list_filter.h"

// The choice of a panel beside a list's table (a node of its department tree, say) as one of the
// page's filters: a draft under its query field that a search applies with the others, cleared by a
// reset and restored like them. Its widget is the panel, which stands beside the table rather than
// in the filter bar, so it has none there.
class DesktopListSideChoice final : public DesktopListFilter
{
public:
    explicit DesktopListSideChoice(QString key, const QString &draftPrefix = QStringLiteral("draft."));

    const QString &draft() const { return m_draft; }
    void setDraft(const QString &value) { m_draft = value; }

    // None: the filter bar leaves it out.
    QWidget *widget() const override { return nullptr; }
    QString orderKey() const override { return m_keys.query; }
    QList<DesktopListFilterKeys> keys() const override { return {m_keys}; }
    void draftInto(Values &values) const override;
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    void clear() override { m_draft.clear(); }
    // The panel keeps its own focus.
    std::optional<QString> focusKeyOf(const QWidget *) const override { return std::nullopt; }
    QWidget *focusTarget(const QString &) const override { return nullptr; }

private:
    DesktopListFilterKeys m_keys;
    QString m_draft;
};
