/*
 * Builds the ready-made parts of a list definition: delete questions, filter specs, the mapping of
 * kept names, a restore hook, a tree side panel and option lists. The factories fill in plain
 * structs and closures that own their captured texts, leaving the other fields at their defaults.
 * The side panel also shares live state: its closures hold one common pointer to the widget, which
 * `make` fills, so `rebuild` has no effect before it. The kept-name helpers read the page
 * context's map without changing it.
 */
#include "kit/list_page/desktop_list_page_definition.h"

#include "kit/list/desktop_list_page_scroll.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/table/desktop_data_table.h"
#include "kit/tree/desktop_tree.h"

#include <algorithm>
#include <memory>

DesktopListPageDefinition::Delete DesktopListPageDefinition::Delete::of(QString dialogName, QString noun,
                                                                        QString measure, Name name)
{
    Delete remove;
    remove.dialogName = std::move(dialogName);
    remove.singleTitle = QStringLiteral("删除") + noun;
    remove.batchTitle = QStringLiteral("批量删除") + noun;
    if (name == Name::afterNoun) {
        remove.singleText = [noun](const QString &shown) {
            return QStringLiteral("确定删除") + noun + QStringLiteral("“") + shown + QStringLiteral("”吗？");
        };
    } else {
        remove.singleText = [noun](const QString &shown) {
            return QStringLiteral("确定删除“") + shown + QStringLiteral("”的") + noun +
                   QStringLiteral("吗？");
        };
    }
    remove.batchText = [noun, measure](int count) {
        // arg() binds before the joins, so only the literal's %1 is filled and a percent sign in
        // the noun stays as it is. A count of 3 with 个 and 项目 reads “确定删除当前页选中的 3 个项目吗？”.
        return QStringLiteral("确定删除当前页选中的 %1 ").arg(count) + measure + noun +
               QStringLiteral("吗？");
    };
    return remove;
}

DesktopListFilterSpec::Text DesktopListFilterSpec::Text::of(QString key, QString label, QString focusKey,
                                                            int inputWidth, QString hint)
{
    Text text;
    text.key = std::move(key);
    text.label = std::move(label);
    // Has to come before focusKey is moved from, which may leave it empty.
    text.objectName = focusKey + QStringLiteral("-filter");
    text.focusKey = std::move(focusKey);
    text.inputWidth = inputWidth;
    text.hint = std::move(hint);
    return text;
}

DesktopListFilterSpec::Select DesktopListFilterSpec::Select::of(QString key, QString label,
                                                                QString objectName, QList<Option> options,
                                                                int inputWidth)
{
    Select select;
    select.key = std::move(key);
    select.label = std::move(label);
    select.objectName = std::move(objectName);
    select.options = std::move(options);
    select.inputWidth = inputWidth;
    return select;
}

DesktopListPageDefinition::ContextKept DesktopListPageDefinition::ContextKept::only(QStringList keys)
{
    ContextKept kept;
    kept.filters = Filters::listed;
    kept.keys = std::move(keys);
    return kept;
}

QString DesktopListPageDefinition::ContextKept::nameOf(const QString &query) const
{
    return names.value(query, query);
}

QMap<QString, QString>
DesktopListPageDefinition::ContextKept::queryNamesOf(const QMap<QString, QString> &kept) const
{
    if (names.isEmpty()) {
        return kept;
    }
    QMap<QString, QString> values = kept;
    // A renamed field counts only under its kept name.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        values.remove(it.key());
        values.remove(it.value());
    }
    // All removals come before any insert because one field's kept name can be another's query
    // name. With status kept as state and type kept as status, the values state=1 and status=2
    // become status=1 and type=2; in a single pass, handling type would remove the status just
    // written.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (kept.contains(it.value())) {
            values.insert(it.key(), kept.value(it.value()));
        }
    }
    return values;
}

bool DesktopListPageDefinition::ContextKept::marked(const QMap<QString, QString> &kept) const
{
    // A missing mark reads as an empty text and so counts as not marked.
    return appliedMark.isEmpty() || kept.value(appliedMark) == QLatin1String("true");
}

void DesktopListPageDefinition::useBoardLayout(qreal cap, int rows)
{
    upperAreaCap = cap;
    leastRowsInView = rows;
    // A stated least height would keep the cards and filters whole and scroll the page instead.
    minimumBodyHeight.reset();
}

int DesktopListPageDefinition::bodyHeightShowing(int rows) const
{
    // Uses the row height as it stands at the time of the call, so rowHeight has to be set first.
    return desktopListBodyHeightShowing(rows, rowHeight.value_or(DesktopDataTable::defaultRowHeight));
}

std::function<void(QMap<QString, QString> &, QString &, QString &)>
DesktopListPageDefinition::droppingFilter(QString key, std::function<bool()> offered)
{
    return [key = std::move(key), offered = std::move(offered)](QMap<QString, QString> &filters,
                                                                QString &sortColumn, QString &sortDirection) {
        if (offered && offered()) {
            return;
        }
        // Both entries stay in the map with an empty value rather than being taken out.
        filters.insert(key, QString());
        filters.insert(QStringLiteral("draft.") + key, QString());
        if (sortColumn == key) {
            sortColumn.clear();
            sortDirection.clear();
        }
    };
}

DesktopListPageDefinition::SidePanel
DesktopListPageDefinition::SidePanel::tree(QString key, DesktopListTreePanel::Spec spec,
                                           std::function<TreeState()> state,
                                           std::function<void(DesktopListPage &page)> beforeChoice)
{
    // `make` and `rebuild` are separate closures that exist before the widget does, so they share
    // this holder; the QPointer inside turns null once the panel is deleted.
    auto panel = std::make_shared<QPointer<DesktopListTreePanel>>();
    SidePanel side;
    side.key = std::move(key);
    side.make = [spec = std::move(spec), panel, beforeChoice](DesktopListPage &page) -> QWidget * {
        QPointer<DesktopListPage> shown(&page);
        // A copy for each call keeps the stored spec free of one page's callbacks.
        DesktopListTreePanel::Spec bound = spec;
        bound.isChosen = [shown](const QString &id) { return shown && shown->sideChoice() == id; };
        bound.choose = [shown, panel, beforeChoice](const QString &id) {
            if (shown && beforeChoice) {
                beforeChoice(*shown);
            }
            // Tested again because beforeChoice runs the feature's code, after which the page may
            // be gone.
            if (shown) {
                shown->chooseSide(id);
            }
            // A refused search leaves the choice made: the tree shows it.
            if (*panel) {
                (*panel)->tree()->refreshStates();
            }
        };
        bound.chooseAll = [shown, beforeChoice] {
            if (shown && beforeChoice) {
                beforeChoice(*shown);
            }
            if (shown) {
                shown->chooseSide(QString());
            }
        };
        *panel = new DesktopListTreePanel(std::move(bound));
        return panel->data();
    };
    side.rebuild = [panel, state = std::move(state)] {
        if (*panel && state) {
            // Asked once per rebuild, so nodes, failure and loading line come from the same
            // moment.
            TreeState now = state();
            (*panel)->setState(std::move(now.items), now.failure, now.enabled);
            (*panel)->setLoading(now.loading);
        }
    };
    return side;
}

QList<DesktopListFilterSpec::Option> DesktopListFilterSpec::withoutAll(QList<Option> choices)
{
    // The empty value marks the entry to drop; its label is not looked at.
    choices.removeIf([](const Option &choice) { return choice.first.isEmpty(); });
    return choices;
}

QList<DesktopListFilterSpec::Option>
DesktopListFilterSpec::keepingChosen(QList<Option> options, const QString &value, const QString &label)
{
    // Matched by value alone. With options 1 and 2, a chosen 3 gives 3, 1, 2; a chosen 2 or an
    // empty value leaves the list as it was.
    const bool offered = std::any_of(options.cbegin(), options.cend(),
                                     [&value](const Option &option) { return option.first == value; });
    if (!value.isEmpty() && !offered) {
        options.prepend({value, label});
    }
    return options;
}
