/*
 * Asks the user to confirm the values a form is about to send, as a list of label and value rows
 * inside the shared confirmation dialog. The rows are built by a function handed to that dialog,
 * and every object name derives from the form's stem.
 */
#include "shell/forms/desktop_form_confirmation.h"

#include "kit/dialogs/desktop_confirmation.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Plain text keeps markup typed into a value visible as characters instead of being rendered. The
// label has no parent until a layout takes it.
QLabel *rowText(const QString &shown, const QColor &color)
{
    auto *made = new QLabel(shown);
    made->setTextFormat(Qt::PlainText);
    made->setFont(DesktopThemeFonts::font(14));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    return made;
}

QWidget *confirmationRow(const QString &stem, const DesktopFormConfirmationRow &line)
{
    auto *row = new QWidget;
    // With stem "cost" and row name "amount" the object name is "cost-confirm-amount".
    row->setObjectName(stem + QStringLiteral("-confirm-") + line.name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(rowText(line.label, DesktopPalette::regularText));
    // The stretch takes the spare width, which keeps the label left and pushes the value to the
    // right edge.
    layout->addStretch();
    QLabel *shown = rowText(line.value, DesktopPalette::primaryText);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(shown);
    return row;
}

} // namespace

QCoro::Task<bool> askDesktopFormConfirmation(QWidget *page, const QString &stem, const QString &title,
                                             QList<DesktopFormConfirmationRow> rows)
{
    DesktopConfirmation question;
    question.name = stem + QStringLiteral("-confirm");
    question.title = title;
    question.confirmLabel = title;
    question.width = 480;
    // Holds its own stem and rows, so building the content does not rely on the caller's
    // references.
    question.content = [stem, rows = std::move(rows)] {
        auto *made = new QWidget;
        made->setObjectName(stem + QStringLiteral("-confirm-rows"));
        auto *layout = new QVBoxLayout(made);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        for (const DesktopFormConfirmationRow &line : rows) {
            layout->addWidget(confirmationRow(stem, line));
        }
        return made;
    };
    co_return co_await askDesktopConfirmation(page, std::move(question));
}
