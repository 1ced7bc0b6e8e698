#pragma once

#include "core/errors.h"
#include "kit/dialogs/desktop_picker_dialog.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A single-choice picker over values of the caller's (projects, materials) rather than keys: every
// value listed (those fed at first and those each search finds) is kept under its entry's key, and
// the chosen one is handed back as it was listed; none when the picker was cancelled or dismissed.
// A search after `owner` went fails with "页面已关闭" before `search` is asked.
template <typename T>
struct DesktopValuePicker
{
    using Search = std::function<QCoro::Task<QList<T>>(QString keyword)>;
    using EntryOf = std::function<DesktopPickerEntry(const T &value)>;
    using Seen = QHash<QString, T>;

    static QCoro::Task<std::optional<T>> show(QWidget *context, DesktopPickerSpec spec,
                                              QPointer<QObject> owner, Search search, EntryOf entryOf,
                                              QList<T> fed = {})
    {
        auto seen = std::make_shared<Seen>();
        for (const T &value : fed) {
            spec.entries.append(listed(*seen, entryOf, value));
        }
        spec.search = [owner, search, entryOf, seen](QString keyword) {
            return entriesOf(owner, search, entryOf, seen, std::move(keyword));
        };
        QCoro::Task<std::optional<DesktopPickerChoice>> picking =
            showDesktopPickerDialog(context, std::move(spec));
        const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
        if (!chosen || chosen->keys.isEmpty() || !seen->contains(chosen->keys.first())) {
            co_return std::nullopt;
        }
        co_return seen->value(chosen->keys.first());
    }

private:
    static DesktopPickerEntry listed(Seen &seen, const EntryOf &entryOf, const T &value)
    {
        DesktopPickerEntry entry = entryOf(value);
        seen.insert(entry.key, value);
        return entry;
    }

    static QCoro::Task<QList<DesktopPickerEntry>> entriesOf(QPointer<QObject> owner, Search search,
                                                            EntryOf entryOf, std::shared_ptr<Seen> seen,
                                                            QString keyword)
    {
        if (!owner) {
            throw StateError(QStringLiteral("页面已关闭"));
        }
        QCoro::Task<QList<T>> finding = search(std::move(keyword));
        const QList<T> found = co_await std::move(finding);
        QList<DesktopPickerEntry> entries;
        for (const T &value : found) {
            entries.append(listed(*seen, entryOf, value));
        }
        co_return entries;
    }
};
