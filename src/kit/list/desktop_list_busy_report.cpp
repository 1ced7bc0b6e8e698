/*
 * Passes on only changes of the busy state, by comparing each report with the last one told.
 */
#include "kit/list/desktop_list_busy_report.h"

void DesktopListBusyReport::report(bool busy, const Tell &tell)
{
    if (busy != m_told && !m_closing) {
        m_told = busy;
        if (tell) {
            tell(busy);
        }
    }
}

void DesktopListBusyReport::closed(const Tell &tell)
{
    if (m_told && tell) {
        tell(false);
    }
}
