#pragma once

#include "features/approvals/business/app_business_type.h"
#include "features/messages/work_notice_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

enum class WorkNoticeCardVariant
{
    standard,
    workflowUrge
};

// One business row of a card; the value is already formatted.
struct WorkNoticeCardFieldRow
{
    QString label;
    QString value;

    friend bool operator==(const WorkNoticeCardFieldRow &, const WorkNoticeCardFieldRow &) = default;
};

// A row a card shows: its own label, and the notice field labels sought for it in order of preference.
struct WorkNoticeFieldSpec
{
    QString label;
    QStringList labels;
};

// Which notice fields a business type shows first; the empty strategy keeps the notice's order.
struct WorkNoticeBusinessFieldStrategy
{
    QList<WorkNoticeFieldSpec> specs;

    // At most four rows: the specs' fields first (a blank value is never taken), then the remaining
    // fields in notice order, each label used once.
    QList<WorkNoticeField> pick(const QList<WorkNoticeField> &fields) const;
};

// The constant table of the six business types whose cards name their rows.
class WorkNoticeBusinessFieldStrategyRegistry final
{
public:
    WorkNoticeBusinessFieldStrategyRegistry() = delete;

    // The empty strategy for every other type.
    static WorkNoticeBusinessFieldStrategy strategyFor(AppBusinessType type);
    // The strategy of the notice's business type as the standard directory resolves it.
    static WorkNoticeBusinessFieldStrategy resolve(const WorkNoticeItem &item);
};

// What a work notice card shows, derived purely from the notice.
struct WorkNoticeCardPresentation
{
    static inline const int maxBusinessRows = 4;

    QString title;
    QString typeLabel;
    QString statusLabel;
    bool showStamp = false;
    WorkNoticeCardVariant variant = WorkNoticeCardVariant::standard;
    QList<WorkNoticeCardFieldRow> businessRows;
    QString fallbackText;

    bool hasBusinessRows() const { return !businessRows.isEmpty(); }
    bool hasFallbackText() const { return !fallbackText.trimmed().isEmpty(); }

    static WorkNoticeCardPresentation fromItem(const WorkNoticeItem &item);
    // The notice's trimmed, de-duplicated fields without the hidden business fields (ids, codes,
    // numbers); the context fields stay. The notice detail shows them as a grid.
    static QList<WorkNoticeField> detailFields(const WorkNoticeItem &item);

    // Trimmed, without white space, "_" and "-", lower case.
    static QString normalizedLabel(const QString &label);
    static bool isHiddenBusinessField(const QString &label);
    static bool isContextField(const QString &label);
    // The value as a card row shows it: a labour scene's name, a day for business dates, a day and
    // minute for times, else the trimmed value.
    static QString formatValue(const QString &label, const QString &value);
    // Trimmed fields with label and value, each (label, value) pair once.
    static QList<WorkNoticeField> normalizedFields(const QList<WorkNoticeField> &fields);

    friend bool operator==(const WorkNoticeCardPresentation &, const WorkNoticeCardPresentation &) = default;
};
