#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

// One row a picker offers: the caller's id, the name, a grey line under it and a text at the right.
struct DesktopPickerRow
{
    QString id;
    QString title;
    QString detail;
    QString trailing;
};

// What a picker dialog shows and how it reads its rows. The caller reads and filters; the dialog
// asks again on opening, on Enter in the search field and on the search button.
struct DesktopPickerDialogSpec
{
    QString objectName;
    QString title;
    QString searchHint;
    QString searchTooltip;
    QString emptyText;
    QString reloadLabel = QStringLiteral("重新加载");
    int width = 560;
    int height = 520;
    // At most this many rows are shown.
    int rowLimit = 200;
    // The rows of the search text; a failure shows only the reload button.
    std::function<QCoro::Task<QList<DesktopPickerRow>>(QString search)> load;
    // Whether the caller is still reading (the progress shows while nothing is listed yet); the
    // dialog's own wait without it.
    std::function<bool()> isLoading = {};
};

// Shows the picker and completes with the chosen row's id; none when it was cancelled.
QCoro::Task<std::optional<QString>> showDesktopPickerDialog(QWidget *context, DesktopPickerDialogSpec spec);
