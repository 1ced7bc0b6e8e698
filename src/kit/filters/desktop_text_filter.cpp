/*
 * Wraps text inputs in labelled filter cells and passes their signals on. The single filter keeps
 * no copy of the text: reads and writes go straight to the inner input. The range filter puts two
 * such filters, with empty labels, into one labelled cell and emits one shared signal when either
 * is submitted.
 */
#include "kit/filters/desktop_text_filter.h"

#include "kit/filters/desktop_filter_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

// With no hint in the options, the hint is "请输入" plus the label, so the label "姓名" gives "请输入姓名".
// The cell's width is input plus label: the default options make it 240 + 68 = 308.
DesktopTextFilter::DesktopTextFilter(const QString &label, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_input(new DesktopTextInput(1))
    , m_hint(options.hint.isEmpty() ? QStringLiteral("请输入") + label : options.hint)
{
    setObjectName(QStringLiteral("desktop-text-filter"));
    m_input->setHint(m_hint);
    m_input->setMarksChanged(false);
    m_input->setTextAlignment(options.textAlign);
    setDesktopPlainToolTip(m_input, m_hint);
    m_field = new DesktopFilterField(label, m_input, options.inputWidth + options.labelWidth,
                                     options.labelWidth, 0, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_input, &DesktopTextInput::textEdited, this, &DesktopTextFilter::textEdited);
    connect(m_input, &DesktopTextInput::submitted, this, &DesktopTextFilter::submitted);
}

DesktopTextFilter::DesktopTextFilter(const QString &label, QWidget *parent)
    : DesktopTextFilter(label, Options{}, parent)
{}

QString DesktopTextFilter::text() const
{
    return m_input->text();
}

void DesktopTextFilter::setText(const QString &text)
{
    m_input->setText(text);
}

void DesktopTextFilter::setFilterEnabled(bool enabled)
{
    m_input->setEnabled(enabled);
}

void DesktopTextFilter::setInputKey(const QString &key)
{
    m_input->setFieldKey(key);
}

QString DesktopTextFilter::hint() const
{
    return m_hint;
}

// The widths have to add up: the cell leaves 390 - 68 = 322 for the row, which 150 + 22 + 150
// fills exactly. Change one of them and the others must follow.
DesktopNumberRangeFilter::DesktopNumberRangeFilter(const QString &label, const QString &minKey,
                                                   const QString &maxKey, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-number-range-filter"));
    DesktopTextFilter::Options options;
    options.inputWidth = 150;
    options.labelWidth = 0;
    options.textAlign = Qt::AlignHCenter;
    options.hint = QStringLiteral("最小金额");
    m_min = new DesktopTextFilter(QString(), options);
    m_min->setInputKey(minKey);
    // The options can be reused because the first filter has already copied its hint.
    options.hint = QStringLiteral("最大金额");
    m_max = new DesktopTextFilter(QString(), options);
    m_max->setInputKey(maxKey);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(m_min);
    auto *tilde = new QLabel(QStringLiteral("~"), row);
    tilde->setFixedWidth(22);
    tilde->setAlignment(Qt::AlignCenter);
    QPalette palette = tilde->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::placeholder);
    tilde->setPalette(palette);
    rowLayout->addWidget(tilde);
    rowLayout->addWidget(m_max);
    auto *field = new DesktopFilterField(label, row, 390, 68, 0, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The signal carries only the text of the side that was submitted; a receiver that needs both
    // bounds reads them through minimum() and maximum().
    connect(m_min, &DesktopTextFilter::submitted, this, &DesktopNumberRangeFilter::submitted);
    connect(m_max, &DesktopTextFilter::submitted, this, &DesktopNumberRangeFilter::submitted);
}

// Only the two inputs change state; the label and the "~" keep their look.
void DesktopNumberRangeFilter::setFilterEnabled(bool enabled)
{
    m_min->setFilterEnabled(enabled);
    m_max->setFilterEnabled(enabled);
}
