#pragma once

#include <QtCore/QList>

// The records a controller read, each as its page shows it, in their order: made by `make`.
template <typename Shown, typename Read>
QList<Shown> shownAs(const QList<Read> &records, Shown (*make)(const Read &))
{
    QList<Shown> shown;
    shown.reserve(records.size());
    for (const Read &record : records) {
        shown.append(make(record));
    }
    return shown;
}

// The page-side mirrors of the records, each made by its `Mirror::fromRoot`.
template <typename Mirror, typename Root>
QList<Mirror> mirrorsOf(const QList<Root> &roots)
{
    QList<Mirror> mirrors;
    mirrors.reserve(roots.size());
    for (const Root &root : roots) {
        mirrors.append(Mirror::fromRoot(root));
    }
    return mirrors;
}
