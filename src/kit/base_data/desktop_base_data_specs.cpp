/*
 * Builds the filter and column specs that base-data pages put in their definitions. The select and
 * text builders fill a spec from their arguments and leave the other fields at the struct's
 * defaults, and the status filter is a select with fixed keys and options. Code labels become
 * value and label pairs on the way, and the tone function serves columns that show the status as a
 * tag. Nothing is kept between calls, so a caller may adjust the returned spec freely.
 */
#include "kit/base_data/desktop_base_data_specs.h"

QList<QPair<QString, QString>> desktopCodeOptions(const QList<DesktopCodeLabel> &labels)
{
    QList<QPair<QString, QString>> options;
    options.reserve(labels.size());
    for (const DesktopCodeLabel &entry : labels) {
        // The code becomes the value and the label the shown text, in the order given; duplicates
        // are kept.
        options.append({entry.code, entry.label});
    }
    return options;
}

DesktopTagTone desktopBaseDataStatusTone(const QString &label)
{
    // Compares the shown text, not the code, since a column's `tagTone` receives the cell's label.
    // The label for "enabled" is looked up in the same list the status filter offers, so the two
    // stay in step; any other text gives Info.
    return label == DesktopBaseDataLabels::labelOf(DesktopBaseDataLabels::statuses(),
                                                   QStringLiteral("enabled"))
               ? DesktopTagTone::Success
               : DesktopTagTone::Info;
}

DesktopBaseDataFilterSpec desktopBaseDataStatusFilter()
{
    // The draft lives under "draftStatus" and the applied value under "status", which is also the
    // query's name. The empty placeholder leaves the select showing "全部".
    return desktopBaseDataSelectFilter(QStringLiteral("状态"), QStringLiteral("status"),
                                       QStringLiteral("draftStatus"), QStringLiteral("status"),
                                       DesktopBaseDataLabels::statuses(), QString(), 120);
}

DesktopBaseDataFilterSpec desktopBaseDataTextFilter(const QString &label, const QString &queryKey,
                                                    const QString &draftKey, const QString &focusKey,
                                                    const QString &placeholder, const QString &elementKey,
                                                    int inputWidth)
{
    DesktopBaseDataFilterSpec filter;
    filter.kind = DesktopBaseDataFilterSpec::Kind::text;
    filter.label = label;
    filter.queryKey = queryKey;
    filter.draftKey = draftKey;
    // The applied value shares the query's name, so `draftKey` must differ from `queryKey` or both
    // values would fall under one key.
    filter.appliedKey = queryKey;
    filter.focusKey = focusKey;
    filter.placeholder = placeholder;
    filter.elementKey = elementKey;
    filter.inputWidth = inputWidth;
    return filter;
}

DesktopBaseDataFilterSpec desktopBaseDataSelectFilter(const QString &label, const QString &queryKey,
                                                      const QString &draftKey, const QString &focusKey,
                                                      const QList<DesktopCodeLabel> &options,
                                                      const QString &placeholder, int inputWidth)
{
    DesktopBaseDataFilterSpec filter;
    // `kind` is not set here because the struct already defaults to select.
    filter.label = label;
    filter.queryKey = queryKey;
    filter.draftKey = draftKey;
    filter.appliedKey = queryKey;
    filter.focusKey = focusKey;
    filter.options = desktopCodeOptions(options);
    filter.placeholder = placeholder;
    filter.inputWidth = inputWidth;
    return filter;
}

DesktopBaseDataColumnSpec desktopBaseDataColumn(const QString &key, const QString &title, bool sorts,
                                                std::optional<int> width, int minWidth)
{
    DesktopBaseDataColumnSpec column;
    column.key = key;
    column.title = title;
    // A sorting column uses its own key as the query's sort column; where the query names it
    // differently, the caller has to replace `sortColumn` afterwards.
    column.sortColumn = sorts ? key : QString();
    column.width = width;
    column.minWidth = minWidth;
    return column;
}
