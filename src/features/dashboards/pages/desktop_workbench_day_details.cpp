/*
 * Builds the view of one day's events: a row of summary cards, a notice for an empty day, and a
 * titled section for each kind that the filter keeps. The details widget creates its whole content
 * in the constructor from the list it is given, so a changed list needs a new widget. Cards and
 * tables both match events by type key, which keeps a card's figure equal to the number of lines
 * in its kind's table. The card row is a layout of its own whose single arranging routine both
 * measures and places, so the height it reports for a width is the height it then uses.
 */
#include "features/dashboards/pages/desktop_workbench_day_details.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/dashboards/desktop_schedule_event.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/layout/desktop_summary_card.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Stands between cards in a row and also between the rows.
constexpr int cardGap = 20;
constexpr int sectionGap = 24;
const QString dash = QStringLiteral("—");

// A text of nothing but spaces counts as missing; any other text comes back as it is, untrimmed.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() ? *text : dash;
}

// The label has no parent yet, so the caller has to hand it to a layout or a parent widget.
// Wrapping makes its height depend on its width.
QLabel *plainLabel(const QString &text, const QString &name, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

DesktopWorkbenchCardRowLayout::DesktopWorkbenchCardRowLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the widgets inside them, which belong to their parent widget.
DesktopWorkbenchCardRowLayout::~DesktopWorkbenchCardRowLayout()
{
    qDeleteAll(m_items);
}

// Both limits leave cards of 240 pixels: (760 - 2 * 20) / 3 and (500 - 20) / 2. A change of the
// gap shifts that figure.
int DesktopWorkbenchCardRowLayout::columnsFor(int width)
{
    return width >= 760 ? 3 : width >= 500 ? 2 : 1;
}

void DesktopWorkbenchCardRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int DesktopWorkbenchCardRowLayout::count() const
{
    return int(m_items.size());
}

// An index out of range gives null, which is how Qt's loops over a layout find its end.
QLayoutItem *DesktopWorkbenchCardRowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

// The caller takes over the item; null for an index out of range ends loops that empty the layout.
QLayoutItem *DesktopWorkbenchCardRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations DesktopWorkbenchCardRowLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool DesktopWorkbenchCardRowLayout::hasHeightForWidth() const
{
    return true;
}

// The cast is sound because arrange writes neither the column count nor a geometry when apply is
// false.
int DesktopWorkbenchCardRowLayout::heightForWidth(int width) const
{
    return const_cast<DesktopWorkbenchCardRowLayout *>(this)->arrange(QRect(0, 0, width, 0), false);
}

QSize DesktopWorkbenchCardRowLayout::sizeHint() const
{
    return minimumSize();
}

// As wide as the widest card, with the heights added up as in a single column, the arrangement of
// the narrowest widths.
QSize DesktopWorkbenchCardRowLayout::minimumSize() const
{
    int width = 0;
    int height = 0;
    for (QLayoutItem *item : m_items) {
        width = std::max(width, item->minimumSize().width());
        height += item->minimumSize().height();
    }
    return QSize(width, height);
}

// The base call stores the rectangle that geometry() returns, so it has to stay.
void DesktopWorkbenchCardRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Returns the height the rows take. Three cards 100, 90 and 80 high in a width of 600 give two
// columns of 290: the first row is 100 high, the second 80, and the result is 100 + 20 + 80 = 200.
int DesktopWorkbenchCardRowLayout::arrange(const QRect &rect, bool apply)
{
    const int columns = columnsFor(rect.width());
    if (apply) {
        m_columns = columns;
    }
    // The division rounds down, so a few pixels may stay free at the right: a width of 800 gives
    // 253 per card and uses 799.
    const int cardWidth = std::max(0, (rect.width() - (columns - 1) * cardGap) / columns);
    int y = rect.top();
    for (qsizetype start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        for (qsizetype index = start; index < std::min<qsizetype>(start + columns, m_items.size()); ++index) {
            QLayoutItem *item = m_items.at(index);
            // Cards with wrapped text are measured at the width they will get, since their size
            // hint may assume another one.
            const int height =
                item->hasHeightForWidth() ? item->heightForWidth(cardWidth) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            // Placing needs a second pass, because the row's height is known only after its last
            // card is measured; all cards of the row then share it.
            for (qsizetype index = start; index < std::min<qsizetype>(start + columns, m_items.size());
                 ++index) {
                const int column = int(index - start);
                m_items.at(index)->setGeometry(
                    QRect(rect.left() + column * (cardWidth + cardGap), y, cardWidth, rowHeight));
            }
        }
        y += rowHeight + cardGap;
    }
    // Takes off the gap that the last row added below itself.
    return m_items.isEmpty() ? 0 : y - cardGap - rect.top();
}

DesktopWorkbenchDayDetails::DesktopWorkbenchDayDetails(const QList<DesktopScheduleEvent> &events,
                                                       DesktopWorkbenchKindFilter filter, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workbench-day-details"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sectionGap);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("workbench-day-summary"));
    m_cards = new DesktopWorkbenchCardRowLayout(cards);
    // The cards count every kind whatever the filter is; only the sections further down follow it.
    for (const DesktopWorkbenchKind &kind : DesktopWorkbenchKind::all()) {
        const auto count =
            std::count_if(events.begin(), events.end(), [&kind](const DesktopScheduleEvent &event) {
                return scheduleEventTypeKey(event.type) == kind.key;
            });
        auto *card = new DesktopSummaryCard(kind.title, QStringLiteral("%1 %2").arg(count).arg(kind.unit),
                                            QString(), false);
        card->setObjectName(QStringLiteral("workbench-day-card-") + kind.key);
        // The figure takes the kind's colour, as its legend dot and badges do.
        if (auto *amount = card->findChild<QLabel *>(QStringLiteral("desktop-summary-card-amount"))) {
            QPalette palette = amount->palette();
            palette.setColor(QPalette::WindowText, kind.color);
            amount->setPalette(palette);
        }
        m_cards->addWidget(card);
    }
    layout->addWidget(cards);

    // The notice does not replace the sections: each kept kind still follows with its own empty
    // text.
    if (events.isEmpty()) {
        layout->addWidget(plainLabel(QStringLiteral("当日暂无事项"), QStringLiteral("workbench-day-empty"),
                                     DesktopPalette::secondaryText));
    }

    for (const DesktopWorkbenchKind &kind : DesktopWorkbenchKind::all()) {
        if (!DesktopWorkbenchKind::passes(kind.index, filter)) {
            continue;
        }
        const QList<Line> lines = linesOf(kind.index, events);
        QWidget *body = nullptr;
        if (lines.isEmpty()) {
            body =
                plainLabel(QStringLiteral("暂无") + kind.title,
                           QStringLiteral("workbench-day-none-") + kind.key, DesktopPalette::secondaryText);
        } else {
            body = columnsOf(kind.index).table(lines);
            body->setObjectName(QStringLiteral("workbench-day-table-") + kind.key);
        }
        auto *section = new DesktopDetailSection(kind.title, body);
        section->setObjectName(QStringLiteral("workbench-day-section-") + kind.key);
        layout->addWidget(section);
    }
    // Takes up spare height, so the sections stay together at the top.
    layout->addStretch();
}

// Kind 2 gets the to-do columns; any other number falls through to the project columns.
DesktopDetailItemsColumns<DesktopWorkbenchDayDetails::Line> DesktopWorkbenchDayDetails::columnsOf(int kind)
{
    const auto position = [](const Line &line) { return QString::number(line.position); };
    const auto title = [](const Line &line) { return line.event.title; };
    if (kind == 2) {
        return DesktopDetailItemsColumns<Line>({
            {QStringLiteral("序号"), 60, position},
            {QStringLiteral("待办标题"), 240, title, Qt::AlignLeft},
            {QStringLiteral("待办内容"), 240, [](const Line &line) { return orDash(line.event.content); },
             Qt::AlignLeft},
            {QStringLiteral("状态"), 120,
             [](const Line &line) {
                 return line.event.isDone ? QStringLiteral("已完成") : QStringLiteral("未完成");
             }},
        });
    }
    return DesktopDetailItemsColumns<Line>({
        {QStringLiteral("序号"), 60, position},
        {QStringLiteral("项目名称"), 240, title, Qt::AlignLeft},
        {QStringLiteral("客户名称"), 240, [](const Line &line) { return orDash(line.event.clientName); },
         Qt::AlignLeft},
        {QStringLiteral("项目状态"), 120,
         [](const Line &line) {
             return line.event.projectStatus ? desktopProjectStatusLabel(*line.event.projectStatus) : dash;
         }},
    });
}

// An index out of range is clamped by at(), so it yields the lines of the nearest kind. The events
// keep their given order.
QList<DesktopWorkbenchDayDetails::Line>
DesktopWorkbenchDayDetails::linesOf(int kind, const QList<DesktopScheduleEvent> &events)
{
    QList<Line> lines;
    const QString &key = DesktopWorkbenchKind::at(kind).key;
    for (const DesktopScheduleEvent &event : events) {
        if (scheduleEventTypeKey(event.type) == key) {
            // The size is read before the append, so the first line gets 0 + 1 = 1.
            lines.append(Line{int(lines.size()) + 1, event});
        }
    }
    return lines;
}
