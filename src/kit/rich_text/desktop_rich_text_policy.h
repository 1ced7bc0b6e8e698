#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

// What the formatting editor can represent. HTML that uses anything else is edited as source text, so
// content written elsewhere is never simplified by a round trip. What the editor itself writes always
// passes these checks.
class DesktopRichTextPolicy final
{
public:
    DesktopRichTextPolicy() = delete;

    static const QSet<QString> &allowedTags();
    static const QSet<QString> &allowedAttributes();
    // "padding-left" is there because the editor writes paragraph indents with it.
    static const QSet<QString> &allowedStyleProperties();

    // True when every element of the fragment uses only allowed tags, attributes and style properties,
    // and no element has a non-empty class.
    static bool isSupported(const QString &html);
    // The declarations of a style attribute as lower-case property and trimmed value, blanks skipped.
    static QList<QPair<QString, QString>> declarations(const QString &style);
};
