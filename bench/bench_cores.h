/*
 * Turns processor lists into text and back, and reads or sets the calling thread's affinity
 * through Linux's sched_* calls. A benchmark gives ownCores() to otherCores() to choose the
 * service's cores and passes them on as coresText(); the service process reads them with
 * parseCores() and pins itself with pinTo(). An empty list stands for unreadable text and for a
 * failed query alike.
 */
#pragma once

// Which processors a benchmark's processes run on: lists in taskset's form ("0-3,6").

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace BenchCores {

// "0-3,6" as processor numbers; empty when the text is not such a list.
inline std::vector<int> parseCores(const QString &text)
{
    std::vector<int> cores;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.at(0).toInt(&firstOk);
        const int last = ends.size() == 2 ? ends.at(1).toInt(&lastOk) : first;
        // One bad part empties the whole result: "3-" and "-1" each split into two ends, one of
        // them blank, and toInt() fails on it. The CPU_SETSIZE bound keeps each number within what
        // a cpu_set_t holds.
        if (!firstOk || (ends.size() == 2 && !lastOk) || ends.size() > 2 || first < 0 || last < first ||
            last >= CPU_SETSIZE) {
            return {};
        }
        for (int core = first; core <= last; ++core) {
            cores.push_back(core);
        }
    }
    return cores;
}

// Folds runs of consecutive numbers, so {0, 1, 2, 3, 6} gives "0-3,6"; an empty list gives empty
// text.
inline QString coresText(const std::vector<int> &cores)
{
    QStringList parts;
    for (std::size_t at = 0; at < cores.size();) {
        std::size_t end = at;
        while (end + 1 < cores.size() && cores[end + 1] == cores[end] + 1) {
            ++end;
        }
        parts.append(end == at ? QString::number(cores[at])
                               : QStringLiteral("%1-%2").arg(cores[at]).arg(cores[end]));
        at = end + 1;
    }
    return parts.join(QLatin1Char(','));
}

inline std::vector<int> ownCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set)) {
                cores.push_back(core);
            }
        }
    }
    return cores;
}

// Threads started later inherit the mask, so serve() pins before it starts the service.
inline bool pinTo(const std::vector<int> &cores)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int core : cores) {
        CPU_SET(core, &set);
    }
    return !cores.empty() && sched_setaffinity(0, sizeof(set), &set) == 0;
}

// The online processors the client was not given, or the client's own when it has them all.
inline std::vector<int> otherCores(const std::vector<int> &client)
{
    std::vector<int> others;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    for (int core = 0; core < online && core < CPU_SETSIZE; ++core) {
        if (std::find(client.begin(), client.end(), core) == client.end()) {
            others.push_back(core);
        }
    }
    return others.empty() ? client : others;
}

} // namespace BenchCores
