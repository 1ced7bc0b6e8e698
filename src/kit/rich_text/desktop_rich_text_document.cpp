/*
 * Turns HTML into a QTextDocument and back. What the HTML means is kept in custom format
 * properties such as Bold, Href or Quote, while the look on screen is derived from them by the two
 * refresh functions. The importer walks the parsed tree, sets those properties and inserts text
 * block by block; the writer builds tags from the properties, the lists, the image names and the
 * text, and ignores derived looks such as a link's underline. Code that changes a custom property
 * must therefore refresh the format afterwards, or the display no longer matches what is written.
 */
#include "kit/rich_text/desktop_rich_text_document.h"

#include "kit/rich_text/desktop_html_fragment.h"
#include "kit/rich_text/desktop_rich_text_policy.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>

namespace DesktopRichTextFormat {

namespace {

const QColor codeFill(0xF2, 0xF3, 0xF5);
const QColor preFill(0xF5, 0xF7, 0xFA);
constexpr int quoteStep = 24;

int headingPixels(int heading)
{
    static const int sizes[] = {28, 24, 20, 18, 16, 14};
    return heading >= 1 && heading <= 6 ? sizes[heading - 1] : 14;
}

// Reads a colour for display. The functional rgb and rgba notations are parsed by hand, and the
// rest is left to QColor. Channels above 255 are cut, so rgb(300, 0, 0) shows as pure red, and
// alpha is held between 0 and 1. An empty or unknown value gives none, which lets the caller fall
// back to its default.
std::optional<QColor> colorOf(const QString &css)
{
    static const QRegularExpression rgb(QStringLiteral(
        R"(^rgba?\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*(?:,\s*([0-9]*\.?[0-9]+)\s*)?\)$)"));
    const QRegularExpressionMatch match = rgb.match(css);
    if (match.hasMatch()) {
        QColor color(qMin(255, match.captured(1).toInt()), qMin(255, match.captured(2).toInt()),
                     qMin(255, match.captured(3).toInt()));
        if (match.hasCaptured(4) && !match.captured(4).isEmpty()) {
            color.setAlphaF(qBound(0.0, match.captured(4).toDouble(), 1.0));
        }
        return color;
    }
    const QColor color = QColor::fromString(css);
    return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
}

// Converts a CSS size to pixels, with 14 as the base for relative units whatever the surrounding
// size is: 12pt gives 16, 150% gives 21 and 2em gives 28. A number without a unit, a negative one
// or an unknown keyword gives none. The input must be trimmed and in lower case already.
std::optional<qreal> pixelsOf(const QString &size)
{
    static const QRegularExpression number(QStringLiteral(R"(^(\d+(?:\.\d+)?)(px|pt|em|rem|%)$)"));
    const QRegularExpressionMatch match = number.match(size);
    if (match.hasMatch()) {
        const qreal value = match.captured(1).toDouble();
        const QString unit = match.captured(2);
        if (unit == QLatin1String("px")) {
            return value;
        }
        if (unit == QLatin1String("pt")) {
            return value * 4 / 3;
        }
        if (unit == QLatin1String("%")) {
            return 14 * value / 100;
        }
        return 14 * value;
    }
    static const QHash<QString, qreal> keywords{
        {QStringLiteral("xx-small"), 9},  {QStringLiteral("x-small"), 10}, {QStringLiteral("small"), 13},
        {QStringLiteral("medium"), 16},   {QStringLiteral("large"), 18},   {QStringLiteral("x-large"), 24},
        {QStringLiteral("xx-large"), 32}, {QStringLiteral("smaller"), 12}, {QStringLiteral("larger"), 18}};
    const auto found = keywords.constFind(size);
    return found == keywords.constEnd() ? std::nullopt : std::optional<qreal>(found.value());
}

} // namespace

// Returns the colour trimmed and in lower case, or an empty string when it is not a three or six
// digit hex value, an rgb or rgba call, or a name QColor knows. The notation itself is kept, not a
// converted colour, because this string is stored in the format and written out again.
QString cleanColor(const QString &value)
{
    const QString css = value.trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral(R"(^#([0-9a-f]{3}|[0-9a-f]{6})$)"));
    static const QRegularExpression name(QStringLiteral(R"(^[a-z]+$)"));
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\(\s*\d{1,3}\s*,\s*\d{1,3}\s*,\s*\d{1,3}\s*(?:,\s*[0-9]*\.?[0-9]+\s*)?\)$)"));
    if (hex.match(css).hasMatch() || rgb.match(css).hasMatch()) {
        return css;
    }
    if (name.match(css).hasMatch() && QColor::isValidColorName(css)) {
        return css;
    }
    return {};
}

QString cleanFontSize(const QString &value)
{
    const QString css = value.trimmed().toLower();
    // The conversion serves only as a check. The text keeps its unit, so " 12PT " is stored as
    // "12pt" and not as 16 pixels.
    return pixelsOf(css) ? css : QString();
}

// Derives the visible character format from the custom properties. Each visible property is either
// set or cleared, so the function can be called again after a change without leaving traces of the
// former look. The heading level is passed in because it belongs to the block, and it affects
// weight and size.
void refreshCharDisplay(QTextCharFormat &format, int heading)
{
    // A heading looks bold without having the Bold property, and a link is underlined below
    // without having Underline; otherwise the writer would add strong and u tags the text never
    // had.
    const bool bold = format.boolProperty(Bold) || heading > 0;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(format.boolProperty(Italic));
    const QString href = format.stringProperty(Href);
    const bool link = !href.isEmpty();
    format.setFontUnderline(format.boolProperty(Underline) || link);
    format.setFontStrikeOut(format.boolProperty(Strike));
    format.setAnchor(link);
    if (link) {
        format.setAnchorHref(href);
    } else {
        format.clearProperty(QTextFormat::AnchorHref);
    }
    const bool code = format.boolProperty(Code);
    if (code) {
        format.setFontFamilies(QStringList{QStringLiteral("Courier New"), QStringLiteral("monospace")});
        format.setFontFixedPitch(true);
    } else {
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(QTextFormat::FontFixedPitch);
    }
    // 1 stands for subscript and 2 for superscript, the same values the importer sets and
    // wrapInline reads.
    switch (format.intProperty(Vertical)) {
    case 1:
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    case 2:
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    default:
        format.clearProperty(QTextFormat::TextVerticalAlignment);
    }
    // The text's own colour wins over the link accent, and the default comes last. The background
    // below follows the same order, with the code fill in the middle.
    if (const std::optional<QColor> color = colorOf(format.stringProperty(Color))) {
        format.setForeground(*color);
    } else if (link) {
        format.setForeground(DesktopPalette::accent);
    } else {
        format.clearForeground();
    }
    if (const std::optional<QColor> fill = colorOf(format.stringProperty(Background))) {
        format.setBackground(*fill);
    } else if (code) {
        format.setBackground(codeFill);
    } else {
        format.clearBackground();
    }
    // A point size left in the format would compete with the pixel size set below.
    format.clearProperty(QTextFormat::FontPointSize);
    if (const std::optional<qreal> pixels = pixelsOf(format.stringProperty(FontSize))) {
        // A size such as 0px or 0.2px is raised to one pixel, since a font needs a positive pixel
        // size.
        format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(*pixels)));
    } else if (heading > 0) {
        format.setProperty(QTextFormat::FontPixelSize, headingPixels(heading));
    } else {
        format.clearProperty(QTextFormat::FontPixelSize);
    }
}

// Does for a block what refreshCharDisplay does for characters: alignment, margin and background
// are set from the custom properties or cleared when these are absent. A missing Heading reads as
// 0, which means no heading.
void refreshBlockDisplay(QTextBlockFormat &format)
{
    format.setHeadingLevel(format.intProperty(Heading));
    const QString align = format.stringProperty(Align);
    if (align == QLatin1String("center")) {
        format.setAlignment(Qt::AlignHCenter);
    } else if (align == QLatin1String("right")) {
        format.setAlignment(Qt::AlignRight);
    } else if (align == QLatin1String("justify")) {
        format.setAlignment(Qt::AlignJustify);
    } else if (align == QLatin1String("left")) {
        format.setAlignment(Qt::AlignLeft);
    } else {
        format.clearProperty(QTextFormat::BlockAlignment);
    }
    // Quote depth and padding share the one left margin: depth 2 with a padding of 30 gives 2 * 24
    // + 30 = 78.
    format.setLeftMargin(format.intProperty(Quote) * quoteStep + format.intProperty(Padding));
    const bool pre = format.boolProperty(Pre);
    format.setNonBreakableLines(pre);
    if (pre) {
        format.setBackground(preFill);
    } else {
        format.clearBackground();
    }
}

} // namespace DesktopRichTextFormat

namespace {

using namespace DesktopRichTextFormat;

// What the enclosing elements say about the next block. It is handed down the tree by const
// reference, and an element changes only its own copy, so nothing leaks to its siblings. listLevel
// counts from 1, with 0 for text outside a list.
struct BlockContext
{
    QString align;
    int heading = 0;
    bool pre = false;
    int quote = 0;
    int padding = 0;
    int listLevel = 0;
    bool listItem = false;
};

bool isCollapsible(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Fills a document from a parsed tree in one pass. A block is opened only when content needs it:
// block elements merely end the current one, and the next text or image calls ensureBlock with the
// context it stands in. This way nested elements such as a div around a p do not add empty
// paragraphs. An instance is meant for one run on an empty document, because its flags start from
// that state.
class Importer
{
public:
    explicit Importer(QTextDocument *document)
        : m_cursor(document)
    {}

    void run(const DesktopHtmlNode &root) { walk(root, BlockContext(), QTextCharFormat()); }

private:
    struct ListLevel
    {
        QTextListFormat::Style style;
        // Stays null until the first item's block exists, since a QTextList is created around a
        // block; later items are added to it.
        QTextList *list = nullptr;
    };

    void walk(const DesktopHtmlNode &node, const BlockContext &context, const QTextCharFormat &format)
    {
        for (const DesktopHtmlNode &child : node.children) {
            if (child.kind == DesktopHtmlNode::Kind::Text) {
                text(child.text, context, format);
            } else {
                element(child, context, format);
            }
        }
    }

    // Applies declarations in their order on top of the inherited format, so a later one wins.
    // Values that mean normal clear the property instead of storing false, which undoes what an
    // outer element set.
    static void applyInlineStyles(const QList<QPair<QString, QString>> &styles, QTextCharFormat &format)
    {
        for (const auto &[property, raw] : styles) {
            const QString value = raw.trimmed().toLower();
            if (property == QLatin1String("color")) {
                const QString color = cleanColor(value);
                color.isEmpty() ? format.clearProperty(Color) : format.setProperty(Color, color);
            } else if (property == QLatin1String("background-color")) {
                const QString color = cleanColor(value);
                color.isEmpty() ? format.clearProperty(Background) : format.setProperty(Background, color);
            } else if (property == QLatin1String("font-weight")) {
                bool numeric = false;
                const int weight = value.toInt(&numeric);
                // Weights from 600 up count as bold and other numbers as normal: 700 sets the
                // property, 400 clears it.
                if (value == QLatin1String("bold") || value == QLatin1String("bolder") ||
                    (numeric && weight >= 600)) {
                    format.setProperty(Bold, true);
                } else if (value == QLatin1String("normal") || value == QLatin1String("lighter") || numeric) {
                    format.clearProperty(Bold);
                }
            } else if (property == QLatin1String("font-style")) {
                if (value == QLatin1String("italic") || value == QLatin1String("oblique")) {
                    format.setProperty(Italic, true);
                } else if (value == QLatin1String("normal")) {
                    format.clearProperty(Italic);
                }
            } else if (property == QLatin1String("text-decoration")) {
                if (value.contains(QLatin1String("underline"))) {
                    format.setProperty(Underline, true);
                }
                if (value.contains(QLatin1String("line-through"))) {
                    format.setProperty(Strike, true);
                }
                if (value == QLatin1String("none")) {
                    format.clearProperty(Underline);
                    format.clearProperty(Strike);
                }
            } else if (property == QLatin1String("font-size")) {
                const QString size = cleanFontSize(value);
                if (!size.isEmpty()) {
                    format.setProperty(FontSize, size);
                }
            }
        }
    }

    static void applyBlockStyles(const QList<QPair<QString, QString>> &styles, BlockContext &context)
    {
        // Takes whole pixels and drops a fraction, so "24.6px" gives 24. At most four digits are
        // accepted, which keeps the value within int, and other units such as em leave the padding
        // as it was.
        static const QRegularExpression pixels(QStringLiteral(R"(^(\d{1,4})(?:\.\d+)?(?:px)?$)"));
        for (const auto &[property, raw] : styles) {
            const QString value = raw.trimmed().toLower();
            if (property == QLatin1String("text-align")) {
                if (value == QLatin1String("left") || value == QLatin1String("center") ||
                    value == QLatin1String("right") || value == QLatin1String("justify")) {
                    context.align = value;
                }
            } else if (property == QLatin1String("padding-left")) {
                const QRegularExpressionMatch match = pixels.match(value);
                if (match.hasMatch()) {
                    context.padding = match.captured(1).toInt();
                }
            }
        }
    }

    void element(const DesktopHtmlNode &node, const BlockContext &context, const QTextCharFormat &outer)
    {
        const QString &tag = node.tag;
        const QList<QPair<QString, QString>> styles =
            DesktopRichTextPolicy::declarations(node.attribute(QStringLiteral("style")).value_or(QString()));
        QTextCharFormat format = outer;
        applyInlineStyles(styles, format);
        if (tag == QLatin1String("br")) {
            ensureBlock(context);
            // A space before a line break would not be visible, so it is dropped instead of being
            // inserted.
            m_pendingSpace = false;
            // The break stays within the block as a line separator, which the writer turns back
            // into a br, or into a newline in preformatted text.
            insert(QString(QChar::LineSeparator), format, context);
            // Must follow insert, which clears the flag. With it set, spaces right after the break
            // are dropped.
            m_atLineStart = true;
            return;
        }
        if (tag == QLatin1String("img")) {
            ensureBlock(context);
            flushSpace(context);
            QTextImageFormat image;
            // The surrounding properties are merged in so that an image in a link or in bold text
            // keeps them, and the writer can wrap it in the same tags.
            image.merge(format);
            refreshCharDisplay(image, context.heading);
            image.setName(node.attribute(QStringLiteral("src")).value_or(QString()));
            m_cursor.insertImage(image);
            m_atLineStart = false;
            return;
        }
        if (tag == QLatin1String("b") || tag == QLatin1String("strong")) {
            format.setProperty(Bold, true);
        } else if (tag == QLatin1String("i") || tag == QLatin1String("em")) {
            format.setProperty(Italic, true);
        } else if (tag == QLatin1String("u")) {
            format.setProperty(Underline, true);
        } else if (tag == QLatin1String("s") || tag == QLatin1String("strike")) {
            format.setProperty(Strike, true);
        } else if (tag == QLatin1String("code")) {
            format.setProperty(Code, true);
        } else if (tag == QLatin1String("sub")) {
            format.setProperty(Vertical, 1);
        } else if (tag == QLatin1String("sup")) {
            format.setProperty(Vertical, 2);
        } else if (tag == QLatin1String("a")) {
            if (const std::optional<QString> href = node.attribute(QStringLiteral("href"))) {
                format.setProperty(Href, *href);
            }
        }
        static const QSet<QString> blocks{
            QStringLiteral("p"),   QStringLiteral("div"),        QStringLiteral("h1"), QStringLiteral("h2"),
            QStringLiteral("h3"),  QStringLiteral("h4"),         QStringLiteral("h5"), QStringLiteral("h6"),
            QStringLiteral("pre"), QStringLiteral("blockquote"), QStringLiteral("li"), QStringLiteral("ul"),
            QStringLiteral("ol")};
        if (!blocks.contains(tag)) {
            // Inline and unknown elements open no block; their children go on in the current one
            // with the format built so far.
            walk(node, context, format);
            return;
        }
        // A list item that starts with a nested list is an item of its own, empty, as the writer
        // writes one.
        if ((tag == QLatin1String("ul") || tag == QLatin1String("ol")) && context.listItem &&
            m_itemStart == m_blocks) {
            // No block has been opened since the item began, so one is opened for it here. For an
            // item that holds just a list with the item "x", this gives an empty item at level 1
            // and then "x" at level 2.
            ensureBlock(context);
        }
        // Text standing directly before a block element ends its paragraph here, so the element's
        // content starts a new one.
        endBlock();
        BlockContext inner = context;
        applyBlockStyles(styles, inner);
        if (tag.size() == 2 && tag.at(0) == QLatin1Char('h')) {
            inner.heading = tag.at(1).digitValue();
        } else if (tag == QLatin1String("pre")) {
            inner.pre = true;
            m_skipNewline = true;
        } else if (tag == QLatin1String("blockquote")) {
            ++inner.quote;
        } else if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
            const int depth = int(m_lists.size());
            QTextListFormat::Style style = QTextListFormat::ListDecimal;
            // The bullet depends on how many lists are open around this one, numbered ones
            // included: disc, then circle, then square from the third level on.
            if (tag == QLatin1String("ul")) {
                style = depth == 0   ? QTextListFormat::ListDisc
                        : depth == 1 ? QTextListFormat::ListCircle
                                     : QTextListFormat::ListSquare;
            }
            m_lists.append(ListLevel{style, nullptr});
            inner.listLevel = int(m_lists.size());
            inner.listItem = false;
            // A list handles its children here and returns, so an empty list leaves no block
            // behind, unlike an empty paragraph. Its level is removed only after the walk, because
            // the items find their list through it.
            walk(node, inner, format);
            m_lists.removeLast();
            endBlock();
            return;
        } else if (tag == QLatin1String("li")) {
            if (m_lists.isEmpty()) {
                // An item without a surrounding list still needs a level, as ensureBlock looks up
                // the list there.
                m_lists.append(ListLevel{QTextListFormat::ListDisc, nullptr});
            }
            inner.listItem = true;
            inner.listLevel = int(m_lists.size());
        }
        const int before = m_blocks;
        // Nested items overwrite the mark, so the outer value is kept and put back after the walk.
        const int outerItemStart = m_itemStart;
        if (tag == QLatin1String("li")) {
            m_itemStart = m_blocks;
        }
        walk(node, inner, format);
        m_itemStart = outerItemStart;
        // Nothing inside opened a block, so the element is kept as one empty block: an empty p
        // remains an empty line. A div that holds paragraphs does not get one of its own.
        if (m_blocks == before) {
            ensureBlock(inner);
        }
        endBlock();
        m_skipNewline = false;
    }

    void text(const QString &text, const BlockContext &context, const QTextCharFormat &format)
    {
        // Preformatted text keeps its spaces, and each of its lines becomes a block. The block
        // after a newline is opened at once, even if nothing follows: "a" with a newline after it
        // gives two blocks, "a" and an empty one, which the writer joins back to the same text.
        if (context.pre) {
            QString run;
            for (const QChar c : text) {
                if (c == QLatin1Char('\r')) {
                    continue;
                }
                if (c == QLatin1Char('\n')) {
                    // Only a newline that comes first in the pre is skipped; any other character
                    // clears the flag.
                    if (m_skipNewline) {
                        m_skipNewline = false;
                        continue;
                    }
                    ensureBlock(context);
                    insert(run, format, context);
                    run.clear();
                    endBlock();
                    ensureBlock(context);
                    continue;
                }
                m_skipNewline = false;
                run.append(c);
            }
            if (!run.isEmpty()) {
                ensureBlock(context);
                insert(run, format, context);
            }
            return;
        }
        QString run;
        for (const QChar c : text) {
            // White space ends the current run and is only remembered, not inserted, so a row of
            // it becomes one space when more text follows. For "a  b" this inserts "a", then " ",
            // then "b". Space at the end of a block is forgotten by endBlock.
            if (isCollapsible(c)) {
                if (!run.isEmpty()) {
                    ensureBlock(context);
                    flushSpace(context);
                    insert(run, format, context);
                    run.clear();
                }
                // Space at the start of a line, or between block elements where no block is open,
                // is ignored; indentation in the source therefore creates no paragraphs.
                if (m_blockOpen && !m_atLineStart) {
                    m_pendingSpace = true;
                    // The space may be inserted while another element is being read, so it keeps
                    // the format of the place where it stood.
                    m_spaceFormat = format;
                }
                continue;
            }
            run.append(c);
        }
        if (!run.isEmpty()) {
            ensureBlock(context);
            flushSpace(context);
            insert(run, format, context);
        }
    }

    void flushSpace(const BlockContext &context)
    {
        if (m_pendingSpace) {
            m_pendingSpace = false;
            insert(QStringLiteral(" "), m_spaceFormat, context);
        }
    }

    void insert(const QString &text, const QTextCharFormat &meaning, const BlockContext &context)
    {
        if (text.isEmpty()) {
            return;
        }
        // The custom properties handed down stay untouched; the display is derived on a copy, as
        // it also depends on the heading.
        QTextCharFormat format = meaning;
        refreshCharDisplay(format, context.heading);
        m_cursor.insertText(text, format);
        m_atLineStart = false;
    }

    // Opens a block for the given context unless one is open already. It must come before every
    // insertion, because the cursor still stands in the former block after endBlock.
    void ensureBlock(const BlockContext &context)
    {
        if (m_blockOpen) {
            return;
        }
        QTextBlockFormat block;
        if (context.heading > 0) {
            block.setProperty(Heading, context.heading);
        }
        if (!context.align.isEmpty()) {
            block.setProperty(Align, context.align);
        }
        if (context.pre) {
            block.setProperty(Pre, true);
        }
        if (context.quote > 0) {
            block.setProperty(Quote, context.quote);
        }
        // Padding is not stored for list items, whose position comes from the list's indent;
        // blockStyle leaves it out in the same way.
        if (context.padding > 0 && !context.listItem) {
            block.setProperty(Padding, context.padding);
        }
        refreshBlockDisplay(block);
        // An empty document already has one block. It is reused for the first content, as
        // inserting another would leave a blank line at the top.
        if (m_firstBlock) {
            m_firstBlock = false;
            m_cursor.setBlockFormat(block);
        } else {
            m_cursor.insertBlock(block, QTextCharFormat());
        }
        if (context.listItem && context.listLevel > 0 && context.listLevel <= m_lists.size()) {
            ListLevel &level = m_lists[context.listLevel - 1];
            if (!level.list) {
                QTextListFormat list;
                list.setStyle(level.style);
                // The indent records the nesting level, and the writer relies on it to rebuild the
                // nesting.
                list.setIndent(context.listLevel);
                level.list = m_cursor.createList(list);
            } else {
                // Each block opened inside an item joins the list, so two paragraphs in one li
                // become two items.
                level.list->add(m_cursor.block());
            }
        }
        // Elements compare this count before and after their children to learn whether a block was
        // opened.
        ++m_blocks;
        m_blockOpen = true;
        m_atLineStart = true;
        m_pendingSpace = false;
    }

    void endBlock()
    {
        m_blockOpen = false;
        m_pendingSpace = false;
    }

    QTextCursor m_cursor;
    QList<ListLevel> m_lists;
    QTextCharFormat m_spaceFormat;
    bool m_firstBlock = true;
    bool m_blockOpen = false;
    bool m_atLineStart = true;
    bool m_pendingSpace = false;
    bool m_skipNewline = false;
    int m_blocks = 0;
    // The block count when the innermost list item began; -1 outside any.
    int m_itemStart = -1;
};

QString escapeAttribute(const QString &value)
{
    QString out = value;
    // The ampersand has to be replaced first; otherwise the entities added below would be escaped
    // again, and a quote would end up as "&amp;quot;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString escapeChar(QChar c)
{
    switch (c.unicode()) {
    case '&':
        return QStringLiteral("&amp;");
    case '<':
        return QStringLiteral("&lt;");
    case '>':
        return QStringLiteral("&gt;");
    case 0xA0:
        return QStringLiteral("&nbsp;");
    // These separators are breaks inside a block; the importer inserts the first of them for a br.
    case 0x2028:
    case 0x2029:
        return QStringLiteral("<br>");
    default:
        return QString(c);
    }
}

// Whether a space beside it is written as a non-breaking one: a reader keeps a space only between
// two characters it keeps as they are (a tab and its kind are written as non-breaking spaces).
bool isBreakOrSpace(QChar c)
{
    return isCollapsible(c) || c.unicode() == 0xA0 || c.unicode() == 0x2028 || c.unicode() == 0x2029 ||
           c.unicode() == QChar::ObjectReplacementCharacter;
}

// The text of one run, with spaces that a reader would collapse written as non-breaking ones.
QString escapeRun(const QString &blockText, int from, int length)
{
    QString out;
    // The text of the whole block is passed in so that neighbours beyond the run's edges count
    // too. In "a b" the space stays plain; in "a  b" each space has another beside it, so both
    // become non-breaking; a space at either end of the block does as well.
    for (int i = from; i < from + length; ++i) {
        const QChar c = blockText.at(i);
        if (c == QLatin1Char(' ')) {
            const bool kept = i > 0 && !isBreakOrSpace(blockText.at(i - 1)) && i + 1 < blockText.size() &&
                              !isBreakOrSpace(blockText.at(i + 1));
            out += kept ? QStringLiteral(" ") : QStringLiteral("&nbsp;");
        } else if (isCollapsible(c)) {
            // A tab, or a line break or form feed a code block's text brought along.
            out += QStringLiteral("&nbsp;");
        } else {
            out += escapeChar(c);
        }
    }
    return out;
}

// Wraps content in the tags its custom properties call for, from the style span inside to the link
// outside. The nesting order is fixed, so equal properties give equal markup, which inlineHtml
// depends on when it compares runs by their tags.
QString wrapInline(QString content, const QTextCharFormat &format, int heading)
{
    QStringList styles;
    if (const QString color = format.stringProperty(Color); !color.isEmpty()) {
        styles.append(QStringLiteral("color: ") + color);
    }
    if (const QString fill = format.stringProperty(Background); !fill.isEmpty()) {
        styles.append(QStringLiteral("background-color: ") + fill);
    }
    if (const QString size = format.stringProperty(FontSize); !size.isEmpty()) {
        styles.append(QStringLiteral("font-size: ") + size);
    }
    if (!styles.isEmpty()) {
        content = QStringLiteral("<span style=\"") + escapeAttribute(styles.join(QStringLiteral("; "))) +
                  QStringLiteral("\">") + content + QStringLiteral("</span>");
    }
    const int vertical = format.intProperty(Vertical);
    if (vertical == 1) {
        content = QStringLiteral("<sub>") + content + QStringLiteral("</sub>");
    } else if (vertical == 2) {
        content = QStringLiteral("<sup>") + content + QStringLiteral("</sup>");
    }
    if (format.boolProperty(Code)) {
        content = QStringLiteral("<code>") + content + QStringLiteral("</code>");
    }
    if (format.boolProperty(Strike)) {
        content = QStringLiteral("<s>") + content + QStringLiteral("</s>");
    }
    if (format.boolProperty(Underline)) {
        content = QStringLiteral("<u>") + content + QStringLiteral("</u>");
    }
    if (format.boolProperty(Italic)) {
        content = QStringLiteral("<em>") + content + QStringLiteral("</em>");
    }
    // A heading is bold by itself.
    if (format.boolProperty(Bold) && heading == 0) {
        content = QStringLiteral("<strong>") + content + QStringLiteral("</strong>");
    }
    if (const QString href = format.stringProperty(Href); !href.isEmpty()) {
        content = QStringLiteral("<a href=\"") + escapeAttribute(href) + QStringLiteral("\">") + content +
                  QStringLiteral("</a>");
    }
    return content;
}

QString inlineHtml(const QTextBlock &block, int heading)
{
    const QString text = block.text();
    QString out;
    // Neighbouring fragments whose formats write the same tags (bold inside a heading, which writes
    // none) are one run: written apart, they would read back as one and be written otherwise.
    QString runTags;
    QString runContent;
    QTextCharFormat runFormat;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) {
            continue;
        }
        const QTextCharFormat format = fragment.charFormat();
        // Fragment positions count from the start of the document, while escapeRun needs an index
        // into the block's text.
        const int from = fragment.position() - block.position();
        QString content;
        if (format.isImageFormat()) {
            const QString image = QStringLiteral("<img src=\"") +
                                  escapeAttribute(format.toImageFormat().name()) + QStringLiteral("\">");
            // Equal images standing side by side can share one fragment with one character each,
            // so the tag is repeated for each of them.
            for (int i = 0; i < fragment.length(); ++i) {
                content += image;
            }
        } else {
            content = escapeRun(text, from, fragment.length());
        }
        // Wrapping an empty string gives just the tags, which serve as a key for the run. Two
        // fragments that differ only in their derived look have the same key and are joined.
        const QString tags = wrapInline(QString(), format, heading);
        if (tags != runTags && !runContent.isEmpty()) {
            out += wrapInline(runContent, runFormat, heading);
            runContent.clear();
        }
        runTags = tags;
        runFormat = format;
        runContent += content;
    }
    // The loop writes a run only when a different one begins, so the last is still waiting here.
    if (!runContent.isEmpty()) {
        out += wrapInline(runContent, runFormat, heading);
    }
    return out;
}

// Builds the style attribute with its leading space, so that it can follow the tag name directly,
// or an empty string when there is nothing to say.
QString blockStyle(const QTextBlockFormat &format, bool listItem)
{
    QStringList styles;
    if (const QString align = format.stringProperty(Align); !align.isEmpty()) {
        styles.append(QStringLiteral("text-align: ") + align);
    }
    if (const int padding = format.intProperty(Padding); padding > 0 && !listItem) {
        styles.append(QStringLiteral("padding-left: %1px").arg(padding));
    }
    return styles.isEmpty()
               ? QString()
               : QStringLiteral(" style=\"") + styles.join(QStringLiteral("; ")) + QStringLiteral("\"");
}

QString listTag(const QTextList *list)
{
    // The three bullet styles are written as ul, and any other style as ol.
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return QStringLiteral("ul");
    default:
        return QStringLiteral("ol");
    }
}

} // namespace

bool DesktopRichTextImporter::fill(QTextDocument *document, const QString &html)
{
    // Parsing comes before the document is touched, so HTML nested too deep leaves the present
    // content as it was.
    const std::optional<DesktopHtmlNode> root = DesktopHtmlFragment::parse(html);
    if (!root) {
        return false;
    }
    const bool undo = document->isUndoRedoEnabled();
    // With undo off, the import is not recorded step by step. Switching it off also drops the
    // existing undo history, so a filled document starts with none; the former setting is put back
    // at the end.
    document->setUndoRedoEnabled(false);
    document->clear();
    Importer(document).run(*root);
    document->setUndoRedoEnabled(undo);
    return true;
}

// Writes the document block by block. Lists and preformatted text span several blocks, so they are
// held in open and preLines until a block arrives that ends them.
QString DesktopRichTextWriter::write(const QTextDocument *document)
{
    struct OpenList
    {
        const QTextList *list;
        int level;
        QString tag;
    };
    QString out;
    // The levels rise from first to last, and each entry has an li that is still open. That is why
    // closing a list writes the end of the item first, and why a deeper list lands inside the item
    // before it.
    QList<OpenList> open;
    QStringList preLines;
    const auto closeListsAbove = [&](int level) {
        while (!open.isEmpty() && open.last().level > level) {
            out += QStringLiteral("</li></") + open.last().tag + QLatin1Char('>');
            open.removeLast();
        }
    };
    const auto flushPre = [&] {
        if (!preLines.isEmpty()) {
            // A reader drops the line break right after <pre>, as HTML has it: a text that starts
            // with one gets it twice.
            const QString content = preLines.join(QLatin1Char('\n'));
            out += QStringLiteral("<pre>") +
                   (content.startsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QString()) + content +
                   QStringLiteral("</pre>");
            preLines.clear();
        }
    };
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const int heading = format.intProperty(Heading);
        if (const QTextList *list = block.textList()) {
            flushPre();
            // At least 1, because closeListsAbove(0) is used to close every list, and a list at
            // level 0 would never be closed by it.
            const int level = qMax(1, list->format().indent());
            closeListsAbove(level);
            // Another list at the same level must not continue this one, so the old one is closed
            // and a new tag is opened below.
            if (!open.isEmpty() && open.last().level == level && open.last().list != list) {
                out += QStringLiteral("</li></") + open.last().tag + QLatin1Char('>');
                open.removeLast();
            }
            // The same list goes on, so just the former item ends. Items a, b and c at levels 1, 2
            // and 1 give <ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>.
            if (!open.isEmpty() && open.last().level == level) {
                out += QStringLiteral("</li>");
            } else {
                const QString tag = listTag(list);
                out += QLatin1Char('<') + tag + QLatin1Char('>');
                open.append(OpenList{list, level, tag});
            }
            out += QStringLiteral("<li") + blockStyle(format, true) + QLatin1Char('>') +
                   inlineHtml(block, heading);
            continue;
        }
        closeListsAbove(0);
        // Neighbouring preformatted blocks are collected as the lines of one pre element. Only
        // their text is written, escaped and without inline tags, and line separators become
        // newlines. An empty block adds an empty line, so blank lines are kept.
        if (format.boolProperty(Pre)) {
            QString line;
            for (const QChar c : block.text()) {
                line += c.unicode() == 0x2028 || c.unicode() == 0x2029 ? QStringLiteral("\n") : escapeChar(c);
            }
            preLines.append(line);
            continue;
        }
        flushPre();
        QString tag = QStringLiteral("p");
        // A heading level takes precedence over a quote when a block has both.
        if (heading >= 1 && heading <= 6) {
            tag = QStringLiteral("h%1").arg(heading);
        } else if (format.intProperty(Quote) > 0) {
            tag = QStringLiteral("blockquote");
        }
        out += QLatin1Char('<') + tag + blockStyle(format, false) + QLatin1Char('>') +
               inlineHtml(block, heading) + QStringLiteral("</") + tag + QLatin1Char('>');
    }
    // Ends whatever the last block left open. At most one of the two calls writes something, since
    // a list item flushes the pre lines and a pre block closes the lists.
    flushPre();
    closeListsAbove(0);
    return out;
}
