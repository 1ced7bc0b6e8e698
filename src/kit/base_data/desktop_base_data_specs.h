#pragma once

#include "core/base_data/desktop_base_data_labels.h"
#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// Small makers of the filter and column specs the base-data pages define themselves with.

// The codes and labels as the filters, radios and selects take them, in the same order.
QList<QPair<QString, QString>> desktopCodeOptions(const QList<DesktopCodeLabel> &labels);
// The status tag: green for "启用", grey for any other label.
DesktopTagTone desktopBaseDataStatusTone(const QString &label);
// "状态" over the status labels, its draft under "draftStatus", applied and focused as "status",
// 120 wide.
DesktopBaseDataFilterSpec desktopBaseDataStatusFilter();

// A text filter searching on Enter: its applied value under the query key, its draft under the draft
// key, focused as the focus key; the inner input named by the element key.
DesktopBaseDataFilterSpec desktopBaseDataTextFilter(const QString &label, const QString &queryKey,
                                                    const QString &draftKey, const QString &focusKey,
                                                    const QString &placeholder, const QString &elementKey,
                                                    int inputWidth = 240);
// A select filter over the options ("全部" first); a choice sets only its draft.
DesktopBaseDataFilterSpec desktopBaseDataSelectFilter(const QString &label, const QString &queryKey,
                                                      const QString &draftKey, const QString &focusKey,
                                                      const QList<DesktopCodeLabel> &options,
                                                      const QString &placeholder, int inputWidth);
// A data column of a fixed width, or (none) sharing the free width from a least width.
DesktopBaseDataColumnSpec desktopBaseDataColumn(const QString &key, const QString &title, bool sorts,
                                                std::optional<int> width, int minWidth = 0);
