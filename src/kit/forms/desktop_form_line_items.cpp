/*
 * Builds a form section around an editable table and keeps its add button, delete buttons, empty
 * text, total and error lines in step with the rows. `showRows` is the redraw path: it records the
 * shown keys and cells, then hands the table its rows when they changed. `showErrors` reads that
 * record to mark cells and list messages, so it must run after the record is updated. The errors
 * last set are kept, which lets them be applied again when rows move.
 */
#include "kit/forms/desktop_form_line_items.h"

#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_figure_label.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

QLabel *desktopLineItemTextCell(const QString &name)
{
    auto *label = new DesktopFigureLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // The figures stand beside the row's inputs in the same type.
    label->setFont(DesktopThemeFonts::font(14));
    return label;
}

void setDesktopCellText(QLabel *cell, const QString &text)
{
    // A figure label takes its text through `setFigure`, so it is tested for before the plain
    // label. A null cell fails both tests and nothing happens.
    if (auto *figure = qobject_cast<DesktopFigureLabel *>(cell)) {
        figure->setFigure(text);
    } else if (cell && cell->text() != text) {
        cell->setText(text);
    }
}

void setDesktopCellText(DesktopTextInput *cell, const QString &text)
{
    if (cell && cell->text() != text) {
        cell->setText(text);
    }
}

DesktopTextInput *desktopLineItemNumberCell(const QString &name, std::function<bool(const QString &)> accepts,
                                            std::function<void(const QString &)> edited, const QString &hint)
{
    DesktopTextInput *input = desktopFormTextInput(name, hint, std::move(edited));
    // The line edit's validator refuses the whole edit, a paste included, so the text stays as it was.
    input->setInputFilter(std::move(accepts));
    // A hint to on-screen keyboards; a hardware keyboard can still type letters, which leaves the
    // refusing to the filter above.
    input->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return input;
}

// `options` is moved from by the first initialiser, so everything after it reads `m_options`; that
// member is declared first for the same reason. `m_widget` starts without a parent and the
// destructor leaves it alone.
DesktopFormLineItemsCore::DesktopFormLineItemsCore(DesktopFormLineItemsOptions options,
                                                   std::function<void()> onAdd,
                                                   std::function<void(int key)> onRemove)
    : m_options(std::move(options))
    , m_onRemove(std::move(onRemove))
    , m_widget(new QWidget)
    , m_add(new DesktopButton(m_options.addLabel, DesktopButton::Variant::Outlined))
    , m_table(new DesktopEditableTable)
{
    m_add->setObjectName(m_options.addName);
    m_add->setIconName(QStringLiteral("add"));
    m_add->setOnPressed(std::move(onAdd));
    if (m_options.total) {
        // A total narrower than its space is elided with the whole figure as tooltip, never cut.
        m_total = new DesktopFigureLabel;
        m_total->setObjectName(m_options.total->name);
        m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (m_options.total->pixelSize > 0) {
            m_total->setFont(DesktopThemeFonts::font(m_options.total->pixelSize, m_options.total->weight));
        } else {
            QFont font = m_total->font();
            font.setWeight(m_options.total->weight);
            m_total->setFont(font);
        }
    }
    auto *bar = new QWidget;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(m_add);
    barLayout->addStretch(1);
    // Adding the widget to the layout makes it a child of the bar, which is how the section comes
    // to own it.
    if (m_options.addBarEnd) {
        barLayout->addWidget(m_options.addBarEnd);
    }
    if (m_total && m_options.total->inAddBar) {
        barLayout->addWidget(m_total);
    }
    m_table->setObjectName(m_options.tableName);
    m_table->setColumns(m_options.columns);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // With fixed rows the bar stays a hidden child outside the layout, so `m_add` remains valid
    // for `setAddEnabled` and `showRows`. Whatever sits in the bar hides with it, a total
    // included.
    if (m_options.fixedRows) {
        bar->setParent(m_widget);
        bar->hide();
    } else if (!m_options.addBelow) {
        layout->addWidget(bar);
    }
    layout->addWidget(m_table);
    m_errors = new QLabel;
    m_errors->setObjectName(m_options.tableName + QStringLiteral("-errors"));
    // Plain text keeps a message containing markup characters from being rendered as rich text.
    m_errors->setTextFormat(Qt::PlainText);
    m_errors->setWordWrap(true);
    m_errors->setFont(DesktopThemeFonts::font(13));
    QPalette errorPalette = m_errors->palette();
    errorPalette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errors->setPalette(errorPalette);
    m_errors->hide();
    layout->addWidget(m_errors);
    // Without an empty text `m_empty` stays null, which `setEmptyText` and `showRows` allow for.
    if (!m_options.emptyText.isEmpty()) {
        auto *empty = new QLabel(m_options.emptyText);
        empty->setObjectName(m_options.tableName + QStringLiteral("-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setTextFormat(Qt::PlainText);
        QPalette palette = empty->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        empty->setPalette(palette);
        empty->setMinimumHeight(48);
        m_empty = empty;
        layout->addWidget(m_empty);
    }
    if (m_options.addBelow && !m_options.fixedRows) {
        layout->addWidget(bar);
    }
    // The section's grid gives it the whole width.
    m_widget->setProperty("desktopFormFullWidth", true);
}

void DesktopFormLineItemsCore::setEmptyText(const QString &text)
{
    if (auto *empty = qobject_cast<QLabel *>(m_empty)) {
        empty->setText(text);
    }
}

// `m_total` reads as null once the page has deleted the label. One that has a parent is left to
// that parent, since the page may still be showing it.
DesktopFormLineItemsCore::~DesktopFormLineItemsCore()
{
    // A totals line the page never placed is still the section's.
    if (m_total && !m_total->parent()) {
        delete m_total.data();
    }
}

void DesktopFormLineItemsCore::setTotal(const QString &text)
{
    if (m_total) {
        setDesktopCellText(m_total, text);
    }
}

// Replaces the whole set. Errors for a key not shown now are kept and appear if a row with that
// key is shown later.
void DesktopFormLineItemsCore::setRowErrors(const QHash<int, DesktopLineItemErrors> &errors)
{
    m_rowErrors = errors;
    showErrors();
}

QStringList DesktopFormLineItemsCore::errorLines() const
{
    // `isHidden` tells whether the label itself was hidden, so the lines can be read before the
    // window is on screen. Splitting an empty text would give one empty line, hence the second
    // test.
    return m_errors->isHidden() || m_errors->text().isEmpty() ? QStringList()
                                                              : m_errors->text().split(QLatin1Char('\n'));
}

void DesktopFormLineItemsCore::showErrors()
{
    QStringList lines;
    // Walks the shown keys rather than the error hash, which has no order, so the lines follow the
    // table.
    for (qsizetype index = 0; index < m_shownKeys.size(); ++index) {
        const int key = m_shownKeys.at(index);
        // A key without errors yields an empty record, which clears the marks left on that row's
        // cells.
        const DesktopLineItemErrors errors = m_rowErrors.value(key);
        const QList<QWidget *> cells = m_shownCells.value(key);
        for (qsizetype column = 0; column < cells.size(); ++column) {
            QWidget *cell = cells.at(column);
            const QString message = errors.cells.value(int(column));
            // Only a cell this section marked loses its tip.
            if (!message.isEmpty()) {
                cell->setToolTip(desktopPlainToolTip(message));
            } else if (DesktopFieldFeedback::isMarkedInvalid(cell)) {
                cell->setToolTip(QString());
            }
            // Comes after the tip is settled: `isMarkedInvalid` must still see the previous state,
            // or a cell whose error is gone would keep its old tip.
            DesktopFieldFeedback::setInvalid(cell, !message.isEmpty());
        }
        if (!errors.messages.isEmpty()) {
            // The callback gets the place counted from 0, the default text counts from 1: index 1
            // with messages "a" and "b" gives "第 2 行：a；b".
            const QString prefix = m_options.rowErrorPrefix ? m_options.rowErrorPrefix(int(index))
                                                            : QStringLiteral("第 %1 行：").arg(index + 1);
            lines.append(prefix + errors.messages.join(QStringLiteral("；")));
        }
    }
    const QString text = lines.join(QLatin1Char('\n'));
    if (m_errors->text() != text) {
        m_errors->setText(text);
    }
    m_errors->setVisible(!lines.isEmpty());
}

void DesktopFormLineItemsCore::setAddEnabled(bool enabled)
{
    // Remembered apart from `m_editable`, so a later `showRows` does not enable the button while
    // it is still refused.
    m_addEnabled = enabled;
    m_add->setActive(m_editable && m_addEnabled);
}

// Keys must be distinct, as two rows with one key would share a single delete cell. Button states
// and the empty text are refreshed on every call, even when the table is left as it is.
void DesktopFormLineItemsCore::showRows(const QList<Row> &rows, bool renewed, bool editable)
{
    m_editable = editable;
    m_add->setActive(editable && m_addEnabled);
    if (m_empty) {
        m_empty->setVisible(rows.isEmpty());
    }
    QList<int> keys;
    for (const Row &row : rows) {
        keys.append(row.key);
    }
    // The table deletes the cells of the rows it no longer shows.
    for (auto it = m_removes.begin(); it != m_removes.end();) {
        // Forgetting the entry matters: a key that came back would otherwise find a button the
        // table has deleted.
        it = keys.contains(it.key()) ? std::next(it) : m_removes.erase(it);
    }
    QList<DesktopEditableRow> shown;
    m_shownCells.clear();
    for (const Row &row : rows) {
        const int key = row.key;
        m_shownCells.insert(key, row.cells);
        if (m_options.fixedRows) {
            shown.append({QString::number(key), row.cells});
            continue;
        }
        auto found = m_removes.find(key);
        if (found == m_removes.end()) {
            auto *remove = new DesktopPlainButton(m_options.removeLabel, DesktopPlainButtonTone::Danger);
            remove->setObjectName(m_options.removeName + QString::number(key));
            // The key is captured by value, so the button still names its own row after others are
            // added or removed. The section must outlive any press.
            remove->setOnPressed([this, key] { m_onRemove(key); });
            // The cell centres the button.
            auto *cell = new QWidget;
            auto *cellLayout = new QHBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            cellLayout->addStretch(1);
            cellLayout->addWidget(remove);
            cellLayout->addStretch(1);
            found = m_removes.insert(key, {remove, cell});
            // A new delete cell reaches the table only through `setRows`, so the early return
            // below must not be taken.
            renewed = true;
        }
        // With `keepsOneRow`, two rows leave both buttons enabled; down to one row, the remaining
        // button is disabled.
        found->button->setEnabled(editable && (!m_options.keepsOneRow || rows.size() > 1));
        // The delete cell joins a copy of the list; `m_shownCells` holds the form's cells alone,
        // so errors never mark it.
        shown.append({QString::number(key), row.cells + QList<QWidget *>{found->cell}});
    }
    // The comparison is ordered, so going from keys 1, 2 to 2, 1 counts as a change and lays the
    // table out again.
    if (!renewed && keys == m_shownKeys) {
        return;
    }
    // Set before `showErrors`, which takes each row's number from this list.
    m_shownKeys = keys;
    m_table->setRows(shown);
    // The rows moved: each row's line under the table follows its place.
    showErrors();
    m_widget->updateGeometry();
}
