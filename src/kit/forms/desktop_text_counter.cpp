/*
 * Stacks a text input over a right-aligned count of its text and rewrites the count on user edits.
 * textEdited stays silent for text set by the program, so refresh must be called after that.
 */
#include "kit/forms/desktop_text_counter.h"

#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopTextCounter::DesktopTextCounter(DesktopTextInput *input, int limit, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
    , m_counter(new QLabel)
    , m_limit(limit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(input);
    input->setMaxLength(limit);
    // Built from the input's name at this moment, so the input needs its own name before it is
    // passed in.
    m_counter->setObjectName(input->objectName() + QStringLiteral("-counter"));
    m_counter->setTextFormat(Qt::PlainText);
    QPalette palette = m_counter->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    m_counter->setPalette(palette);
    QFont font = m_counter->font();
    font.setPixelSize(12);
    m_counter->setFont(font);
    layout->addWidget(m_counter, 0, Qt::AlignRight);
    connect(input, &DesktopTextInput::textEdited, this, &DesktopTextCounter::refresh);
    refresh();
}

void DesktopTextCounter::refresh()
{
    // The guarded pointer turns null if the input is destroyed first; the count then reads 0.
    const qsizetype length = m_input ? m_input->text().size() : 0;
    m_counter->setText(QString::number(length) + QStringLiteral(" / ") + QString::number(m_limit));
}
