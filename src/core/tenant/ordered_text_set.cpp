/*
 * Builds the set with a hash for repeats and a list for order: " b", "a", "b" gives b, a.
 */
#include "core/tenant/ordered_text_set.h"

OrderedTextSet::OrderedTextSet(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString code = text.trimmed();
        if (code.isEmpty() || m_lookup.contains(code)) {
            continue;
        }
        m_lookup.insert(code);
        m_values.append(code);
    }
}
