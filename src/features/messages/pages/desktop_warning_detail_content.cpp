/*
 * Turns a warning notice and its last action error into a widget, and the same two inputs into a
 * text key. Both functions read DesktopWarningColumns::detailRows, so a caller can compare keys
 * and rebuild the widget when a shown value differs.
 */
#include "features/messages/pages/desktop_warning_detail_content.h"

#include "features/messages/desktop_warning_columns.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// The returned widget has no parent; the caller must place it or delete it.
QWidget *buildDesktopWarningDetailContent(const WorkNoticeItem &item,
                                          const std::optional<QString> &actionError)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-warning-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QList<DesktopDetailField *> rows;
    for (const DesktopWarningColumns::DetailRow &row : DesktopWarningColumns::detailRows(item)) {
        rows.append(new DesktopDetailField(row.label, row.value, row.wide));
    }
    auto *fields = new DesktopDetailFields(rows);
    fields->setObjectName(QStringLiteral("desktop-warning-detail-fields"));
    layout->addWidget(fields);
    if (actionError) {
        auto *error = new QLabel(*actionError);
        error->setObjectName(QStringLiteral("desktop-warning-detail-action-error"));
        // Plain text keeps markup in the error message from being rendered.
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setFont(DesktopThemeFonts::font(14));
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::error);
        error->setPalette(palette);
        layout->addWidget(error);
    }
    layout->addStretch(1);
    return content;
}

QString desktopWarningDetailContentKey(const WorkNoticeItem &item, const std::optional<QString> &actionError)
{
    // Row values alone make the key; labels and widths are left out. The separator keeps values
    // "ab", "c" apart from "a", "bc".
    QStringList key;
    for (const DesktopWarningColumns::DetailRow &row : DesktopWarningColumns::detailRows(item)) {
        key.append(row.value);
    }
    // Appended even when absent, so the last slot belongs to the error.
    key.append(actionError.value_or(QString()));
    return key.join(QChar(0x1f));
}
