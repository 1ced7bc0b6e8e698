/*
 * Keeps the page state that needs no record, query or form type, and the ways to drop it. Dropping
 * relies on stamps: a list or form read that resumes with an outdated stamp returns without
 * touching state, so whoever invalidates the stamp also resets the flags. Rows and the form value
 * are cleared through virtual hooks, as the derived template stores them.
 */
#include "core/base_data/desktop_base_data_controller_base.h"

DesktopBaseDataRules DesktopBaseDataRules::selectingList()
{
    DesktopBaseDataRules rules;
    rules.showsRowWhileReading = true;
    rules.keepsRowsUntilReloaded = true;
    rules.sortRestartsAtFirstPage = true;
    rules.writesWithoutOpenForm = true;
    return rules;
}

DesktopBaseDataControllerBase::DesktopBaseDataControllerBase(DesktopBaseDataTexts texts, QObject *parent)
    : DesktopBaseDataControllerBase(std::move(texts), DesktopBaseDataRules(), parent)
{}

DesktopBaseDataControllerBase::DesktopBaseDataControllerBase(DesktopBaseDataTexts texts,
                                                             DesktopBaseDataRules rules, QObject *parent)
    : ChangeNotifier(parent)
    , m_texts(std::move(texts))
    , m_rules(rules)
{
    // Read from the member, since the texts parameter has already been moved from.
    m_sortRule.columns = m_texts.sortColumns;
    m_sortRule.unknownColumnText = m_texts.unknownSortColumn;
    m_sortRule.cyclesThroughUnsorted = true;
}

DesktopBaseDataControllerBase::~DesktopBaseDataControllerBase() = default;

void DesktopBaseDataControllerBase::closeForm()
{
    // An outdated read returns before it lowers m_isFormLoading, so that flag is lowered here.
    m_formStamp.invalidate();
    m_isFormOpen = false;
    clearFormValue();
    m_isFormLoading = false;
    m_formError.reset();
}

void DesktopBaseDataControllerBase::clearSelection(bool notify)
{
    closeForm();
    if (notify) {
        notifyListeners();
    }
}

bool DesktopBaseDataControllerBase::isIdleAndEmpty() const
{
    // A save or delete still in flight is not counted: suspending does not end it either.
    return rowIds().isEmpty() && m_total == 0 && !m_isLoading && !m_isFormLoading && !m_isFormOpen &&
           !hasForm() && !m_error && !m_formError;
}

void DesktopBaseDataControllerBase::suspend()
{
    if (isDisposed()) {
        return;
    }
    // mutate() then skips its reload, which would refill the emptied page.
    m_mutationStamp.invalidate();
    m_loadStamp.invalidate();
    closeForm();
    clearRows();
    m_total = 0;
    m_isLoading = false;
    m_error.reset();
    // A save or delete in flight clears the mutating flag itself when it returns.
    notifyListeners();
}

void DesktopBaseDataControllerBase::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Unlike suspend(), this leaves rows, form and flags at their last values.
    m_loadStamp.invalidate();
    m_formStamp.invalidate();
    m_mutationStamp.invalidate();
    ChangeNotifier::dispose();
}
