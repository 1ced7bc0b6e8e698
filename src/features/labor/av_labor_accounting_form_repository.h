#pragma once

#include "features/labor/av_labor_filters.h"
#include "features/labor/labor_calculation_rule.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

// The gateway of one av labour report form: the tenant's current calculation rule, the options (whose
// values and projects it keeps for the form's life) and, for an edit, the stored report as it was
// received. A save is checked against what was loaded before anything is sent, in a fixed order, and
// goes out as the av save payload; an update first reads the stored report again and refuses when it
// changed. Every request runs under the scope and the read right, and the form's create or edit right.
class AvLaborAccountingFormRepository final : public AvLaborFilters
{
public:
    using Check = std::function<bool()>;

    AvLaborAccountingFormRepository(AvLaborFormSession session, Check canCreate, Check canEdit);
    ~AvLaborAccountingFormRepository() override;

    // The rule held, without a request; else "/av/production/report/calculation-rule" under the
    // create right, held once it was read. A failed read holds nothing, so the next call asks again.
    QCoro::Task<LaborCalculationRule> loadCurrentRule();
    // As the filters read them; the dictionary's values replace those recorded for its type.
    QCoro::Task<QList<DictItemVo>> loadDict(QString dictType) override;
    // As the filters read them; every option is recorded under its project id.
    QCoro::Task<QList<LaborProjectOptionVo>> loadProjectOptions(QString keyword = {}, int pageNum = 1,
                                                                int pageSize = 50) override;
    // The stored report with its own rule snapshot (which the form then works with), its lines
    // normalised: hours derived from the overtime shifts where missing, a price of 0 taken from the
    // overtime price. Forgets the report, record and rule loaded before, and holds them again only
    // when the load succeeded.
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId) override;
    QCoro::Task<void> submit(LaborReportSubmitBo report) override;
    // A successful update forgets the loaded report and record: a further update needs a new load.
    QCoro::Task<void> update(LaborReportSubmitBo report) override;

    std::optional<LaborCalculationRule> rule() const;
    std::optional<LaborReportSubmitBo> loadedReport() const;
    std::optional<Json> loadedRecord() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The av labour rules a save and an edit load share.
namespace AvLaborChecks {

// "yyyy-MM-dd", optionally followed by " hh:mm:ss" or "Thh:mm:ss", naming a day and time that exist.
bool isReportDate(const QString &text);
// A positive decimal id without a leading zero.
bool isPositiveId(const QString &text);
// The JSON text with every object's keys in ascending order: two values are the same when these agree
// (the integer 1 and the number 1.0 differ).
QString canonicalJson(const Json &value);

} // namespace AvLaborChecks
