#pragma once

#include <QtCore/QString>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCharFormat>

class QTextDocument;

// The editor's own document model on a QTextDocument. What the HTML means is kept in the properties
// below; the toolkit's display properties (weights, colours, margins) are derived from them, so the
// writer reads only the meaning and never a look that the toolkit added on its own.
namespace DesktopRichTextFormat {

enum Property
{
    Bold = QTextFormat::UserProperty + 0x100,
    Italic,
    Underline,
    Strike,
    Code,
    // 1 for subscript, 2 for superscript.
    Vertical,
    // CSS texts, already checked.
    Color,
    Background,
    FontSize,
    Href,
    // Block properties.
    Heading,
    Align,
    Pre,
    Quote,
    // Paragraph indent in pixels.
    Padding,
};

constexpr int indentStep = 32;

// Sets the display properties of a character format from its meaning inside a block of that heading.
void refreshCharDisplay(QTextCharFormat &format, int heading);
void refreshBlockDisplay(QTextBlockFormat &format);

// The checked CSS value of a style property, or an empty text when the editor does not keep it.
QString cleanColor(const QString &value);
QString cleanFontSize(const QString &value);

} // namespace DesktopRichTextFormat

// Fills a document from HTML of the supported subset; false when the fragment cannot be read. The
// document's undo history is left empty.
class DesktopRichTextImporter final
{
public:
    DesktopRichTextImporter() = delete;

    static bool fill(QTextDocument *document, const QString &html);
};

// Writes a document as HTML that passes DesktopRichTextPolicy: paragraphs, headings, quotes, code
// blocks and nested lists, inline tags for bold to superscript, styles for colours, sizes, alignment
// and indent, images by their source.
class DesktopRichTextWriter final
{
public:
    DesktopRichTextWriter() = delete;

    static QString write(const QTextDocument *document);
};
