#pragma once

#include "kit/list/desktop_list_filter.h"
#include "kit/select/desktop_multi_option_select.h"

#include <QtCore/QPair>
#include <QtCore/QStringList>

class DesktopFilterField;

// A filter of a list that takes several values of one field (statuses, types): its draft is the chosen
// values in the order they were chosen (none: all), kept until a search applies them. The query and the
// page context hold them as one text, the values joined by ",", so a stored draft reads back as it was.
class DesktopListMultiSelectFilter final : public DesktopListFilter
{
public:
    using Option = QPair<QString, QString>;

    struct Spec
    {
        DesktopListFilterKeys keys;
        QString label;
        QString objectName;
        // The inner select's object name.
        QString inputKey;
        QList<Option> options;
        int width = 260;
        int labelWidth = 68;
    };

    // The text the query and the page context hold for `values`, and back (as written: `setDraft`
    // drops repeats and blanks).
    static QString joined(const QStringList &values);
    static QStringList split(const QString &text);

    DesktopListMultiSelectFilter(Spec spec, std::function<void(const QStringList &values)> chosen);

    DesktopMultiOptionSelect<QString> *select() const { return m_select; }
    const QStringList &draft() const { return m_draft; }
    // Keeps `values` as the draft and shows them; a value none of the options offers is kept, named by
    // itself, so a draft stored before the options changed is neither lost nor shown blank.
    void setDraft(const QStringList &values);

    QWidget *widget() const override;
    QString orderKey() const override;
    QList<DesktopListFilterKeys> keys() const override;
    void draftInto(Values &values) const override;
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    void clear() override;
    std::optional<QString> focusKeyOf(const QWidget *now) const override;
    QWidget *focusTarget(const QString &key) const override;

private:
    QString labelOf(const QString &value) const;

    Spec m_spec;
    DesktopMultiOptionSelect<QString> *m_select;
    DesktopFilterField *m_field;
    QStringList m_draft;
};
