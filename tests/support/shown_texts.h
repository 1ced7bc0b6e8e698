#pragma once

#include "kit/layout/desktop_elided_label.h"

#include <QtCore/QStringList>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

// The texts of the labels a user sees under the root, plain labels first.
inline QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root)) {
            texts.append(label->text());
        }
    }
    for (DesktopElidedLabel *label : root->findChildren<DesktopElidedLabel *>()) {
        if (label->isVisibleTo(root)) {
            texts.append(label->text());
        }
    }
    return texts;
}

// Whether a label shows its whole text: on one line no wider than its box, or wrapped into lines its
// box holds, none of them wider than the box.
inline bool shownWhole(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QRect box = label->contentsRect();
    if (!label->wordWrap()) {
        return metrics.horizontalAdvance(label->text()) <= box.width();
    }
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, label->text());
    return wrapped.width() <= box.width() && wrapped.height() <= box.height();
}

inline bool shownWhole(const DesktopElidedLabel *label)
{
    return !label->isElided() && label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
}

// The text a tooltip shows on hover: Qt renders it as rich text when it looks like markup, else as it is.
inline QString shownToolTipText(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

inline QString shownToolTip(const QWidget *widget)
{
    return shownToolTipText(widget->toolTip());
}

// Whether a toast ending in this text stands under the root.
inline bool toastEndingIn(const QWidget *root, const QString &text)
{
    for (const QWidget *toast : root->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        if (toast->accessibleName().endsWith(text)) {
            return true;
        }
    }
    return false;
}

// The texts of the toasts standing under the root.
inline QStringList shownToasts(const QWidget *root)
{
    QStringList texts;
    for (const QWidget *toast : root->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        texts.append(toast->accessibleName());
    }
    return texts;
}

// Whether a toast with this text anywhere stands under the root.
inline bool toastHolding(const QWidget *root, const QString &text)
{
    for (const QWidget *toast : root->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        if (toast->accessibleName().contains(text)) {
            return true;
        }
    }
    return false;
}
