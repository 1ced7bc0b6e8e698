/*
 * Turns an HTML fragment into a tree of element and text nodes in one forward pass; the only input
 * it refuses is one nested beyond a limit. parse() runs a Builder, which cuts the input into text
 * runs and tags and puts new nodes under the innermost element on a stack of open ones. Start tags
 * may first close open paragraphs or list items, and end tags pop back to their match. Ordinary
 * text and attribute values pass through decodeEntities(), while script, style, textarea and title
 * content is kept verbatim. elements() and attribute() read the finished tree.
 */
#include "kit/rich_text/desktop_html_fragment.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace {

// Tags that never stay open: text after a br becomes its sibling, not its child.
const QSet<QString> &voidElements()
{
    static const QSet<QString> tags{
        QStringLiteral("br"),    QStringLiteral("img"),   QStringLiteral("hr"),    QStringLiteral("input"),
        QStringLiteral("meta"),  QStringLiteral("link"),  QStringLiteral("area"),  QStringLiteral("base"),
        QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    return tags;
}

// Start tags that end an open paragraph.
const QSet<QString> &closesParagraph()
{
    static const QSet<QString> tags{
        QStringLiteral("p"),       QStringLiteral("div"),     QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),
        QStringLiteral("h5"),      QStringLiteral("h6"),      QStringLiteral("ul"),
        QStringLiteral("ol"),      QStringLiteral("li"),      QStringLiteral("pre"),
        QStringLiteral("table"),   QStringLiteral("hr"),      QStringLiteral("blockquote"),
        QStringLiteral("section"), QStringLiteral("article"), QStringLiteral("header"),
        QStringLiteral("footer"),  QStringLiteral("form")};
    return tags;
}

// Keys stand without the ampersand and semicolon and are case-sensitive, so AMP is not found and
// stays as written.
const QHash<QString, QString> &namedEntities()
{
    static const QHash<QString, QString> entities{{QStringLiteral("amp"), QStringLiteral("&")},
                                                  {QStringLiteral("lt"), QStringLiteral("<")},
                                                  {QStringLiteral("gt"), QStringLiteral(">")},
                                                  {QStringLiteral("quot"), QStringLiteral("\"")},
                                                  {QStringLiteral("apos"), QStringLiteral("'")},
                                                  {QStringLiteral("nbsp"), QString(QChar(0xA0))},
                                                  {QStringLiteral("copy"), QString(QChar(0xA9))},
                                                  {QStringLiteral("reg"), QString(QChar(0xAE))},
                                                  {QStringLiteral("middot"), QString(QChar(0xB7))},
                                                  {QStringLiteral("hellip"), QString(QChar(0x2026))},
                                                  {QStringLiteral("mdash"), QString(QChar(0x2014))},
                                                  {QStringLiteral("ndash"), QString(QChar(0x2013))},
                                                  {QStringLiteral("lsquo"), QString(QChar(0x2018))},
                                                  {QStringLiteral("rsquo"), QString(QChar(0x2019))},
                                                  {QStringLiteral("ldquo"), QString(QChar(0x201C))},
                                                  {QStringLiteral("rdquo"), QString(QChar(0x201D))},
                                                  {QStringLiteral("times"), QString(QChar(0xD7))},
                                                  {QStringLiteral("divide"), QString(QChar(0xF7))},
                                                  {QStringLiteral("yen"), QString(QChar(0xA5))},
                                                  {QStringLiteral("euro"), QString(QChar(0x20AC))},
                                                  {QStringLiteral("laquo"), QString(QChar(0xAB))},
                                                  {QStringLiteral("raquo"), QString(QChar(0xBB))},
                                                  {QStringLiteral("bull"), QString(QChar(0x2022))},
                                                  {QStringLiteral("deg"), QString(QChar(0xB0))},
                                                  {QStringLiteral("plusmn"), QString(QChar(0xB1))},
                                                  {QStringLiteral("sect"), QString(QChar(0xA7))},
                                                  {QStringLiteral("para"), QString(QChar(0xB6))},
                                                  {QStringLiteral("cent"), QString(QChar(0xA2))},
                                                  {QStringLiteral("pound"), QString(QChar(0xA3))},
                                                  {QStringLiteral("trade"), QString(QChar(0x2122))},
                                                  {QStringLiteral("ensp"), QString(QChar(0x2002))},
                                                  {QStringLiteral("emsp"), QString(QChar(0x2003))},
                                                  {QStringLiteral("thinsp"), QString(QChar(0x2009))},
                                                  {QStringLiteral("zwj"), QString(QChar(0x200D))},
                                                  {QStringLiteral("zwnj"), QString(QChar(0x200C))}};
    return entities;
}

// Only an ASCII letter opens a tag, which leaves text such as "a < b" or "<3" alone.
bool isTagStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Only these five ASCII characters separate the parts of a tag; a no-break space does not, unlike
// with QChar::isSpace().
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Builds the tree in place. m_stack points into the children lists, from the root down to the
// innermost open element. The pointers stay valid because only the innermost element's list grows,
// and none of its children is on the stack; adding a child to another open element could move
// nodes the stack points to. The first entry points at this object's own root, so a copy would go
// on filling the original's tree.
class Builder
{
public:
    explicit Builder(const QString &html)
        : m_html(html)
    {
        m_root.kind = DesktopHtmlNode::Kind::Element;
        m_stack.append(&m_root);
    }

    // Here text marks where the pending text run begins and i the current character. For an a, a
    // start tag b and a c, the a is flushed from 0 to 1, startTag(2) returns 4, and the c is
    // flushed at the end as a child of b.
    std::optional<DesktopHtmlNode> run()
    {
        const qsizetype length = m_html.size();
        qsizetype text = 0;
        qsizetype i = 0;
        while (i < length) {
            if (m_html.at(i) != QLatin1Char('<') || i + 1 >= length) {
                ++i;
                continue;
            }
            const QChar next = m_html.at(i + 1);
            qsizetype end = -1;
            // Tested before the general "<!" case, because a comment may contain ">" and ends only
            // at its own mark. An unclosed one swallows the rest of the input.
            if (m_html.mid(i, 4) == QLatin1String("<!--")) {
                flushText(text, i);
                end = m_html.indexOf(QLatin1String("-->"), i + 4);
                i = end < 0 ? length : end + 3;
                text = i;
                continue;
            }
            if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
                flushText(text, i);
                end = m_html.indexOf(QLatin1Char('>'), i + 2);
                i = end < 0 ? length : end + 1;
                text = i;
                continue;
            }
            if (next == QLatin1Char('/') && i + 2 < length && isTagStart(m_html.at(i + 2))) {
                flushText(text, i);
                i = endTag(i + 2);
                text = i;
                continue;
            }
            if (isTagStart(next)) {
                flushText(text, i);
                i = startTag(i + 1);
                if (m_tooDeep) {
                    return std::nullopt;
                }
                text = i;
                continue;
            }
            ++i;
        }
        flushText(text, length);
        return m_root;
    }

private:
    DesktopHtmlNode *current() { return m_stack.last(); }

    // Adds the range as one decoded text node under the innermost open element. An empty range
    // adds nothing, and text on both sides of a comment becomes two nodes.
    void flushText(qsizetype from, qsizetype to)
    {
        if (to <= from) {
            return;
        }
        DesktopHtmlNode node;
        node.kind = DesktopHtmlNode::Kind::Text;
        node.text = DesktopHtmlFragment::decodeEntities(m_html.mid(from, to - from));
        current()->children.append(node);
    }

    // Moves i past the name it reads. Lower case here is what lets the tag sets and comparisons
    // below ignore the case of the input. The result is empty when i already stands on a
    // delimiter.
    QString readName(qsizetype &i) const
    {
        const qsizetype start = i;
        while (i < m_html.size() && !isSpace(m_html.at(i)) && m_html.at(i) != QLatin1Char('>') &&
               m_html.at(i) != QLatin1Char('/') && m_html.at(i) != QLatin1Char('=')) {
            ++i;
        }
        return m_html.mid(start, i - start).toLower();
    }

    void skipSpaces(qsizetype &i) const
    {
        while (i < m_html.size() && isSpace(m_html.at(i))) {
            ++i;
        }
    }

    // Closes the nearest open element of that name together with everything opened inside it. With
    // root, div, b and i on the stack, an end tag for b matches at depth 2 and resize(2) leaves
    // root and div. Without a match the tag is dropped; depth 0 is not tried, so the root stays
    // open.
    qsizetype endTag(qsizetype i)
    {
        const QString tag = readName(i);
        const qsizetype close = m_html.indexOf(QLatin1Char('>'), i);
        for (qsizetype depth = m_stack.size() - 1; depth > 0; --depth) {
            if (m_stack.at(depth)->tag == tag) {
                m_stack.resize(depth);
                break;
            }
        }
        return close < 0 ? m_html.size() : close + 1;
    }

    // Closes what the new tag ends without an end tag of its own. The paragraph search stops at
    // the four containers listed, so a paragraph outside one of them stays open.
    void closeImplied(const QString &tag)
    {
        if (closesParagraph().contains(tag)) {
            closeInScope(QStringLiteral("p"), {QStringLiteral("li"), QStringLiteral("blockquote"),
                                               QStringLiteral("div"), QStringLiteral("td")});
        }
        // A second li in the same list closes the first. In a nested list the inner ul or ol stops
        // the search, so the outer item stays open.
        if (tag == QLatin1String("li")) {
            closeInScope(QStringLiteral("li"), {QStringLiteral("ul"), QStringLiteral("ol")});
        }
    }

    // Closes the nearest open element of the tag unless a boundary element stands in between.
    void closeInScope(const QString &tag, const QSet<QString> &boundaries)
    {
        for (qsizetype depth = m_stack.size() - 1; depth > 0; --depth) {
            const QString &open = m_stack.at(depth)->tag;
            if (open == tag) {
                m_stack.resize(depth);
                return;
            }
            if (boundaries.contains(open)) {
                return;
            }
        }
    }

    // Parses a tag from its name on, appends the element and opens it if it can take children.
    // Returns where scanning goes on; a tag cut off by the end of input still yields its element.
    qsizetype startTag(qsizetype i)
    {
        DesktopHtmlNode node;
        node.kind = DesktopHtmlNode::Kind::Element;
        node.tag = readName(i);
        bool selfClosing = false;
        while (i < m_html.size()) {
            skipSpaces(i);
            if (i >= m_html.size()) {
                break;
            }
            const QChar c = m_html.at(i);
            if (c == QLatin1Char('>')) {
                ++i;
                break;
            }
            // A slash outside a value keeps the element off the stack, whatever its name.
            if (c == QLatin1Char('/')) {
                selfClosing = true;
                ++i;
                continue;
            }
            QString name = readName(i);
            // A stray "=" gives an empty name; stepping over it keeps the loop moving.
            if (name.isEmpty()) {
                ++i;
                continue;
            }
            skipSpaces(i);
            QString value;
            if (i < m_html.size() && m_html.at(i) == QLatin1Char('=')) {
                ++i;
                skipSpaces(i);
                if (i < m_html.size() &&
                    (m_html.at(i) == QLatin1Char('"') || m_html.at(i) == QLatin1Char('\''))) {
                    const QChar quote = m_html.at(i);
                    // Looking for the same quote lets the value hold ">" and the other kind of
                    // quote. Without a closing quote the value runs to the end of the input.
                    const qsizetype close = m_html.indexOf(quote, i + 1);
                    const qsizetype stop = close < 0 ? m_html.size() : close;
                    value = m_html.mid(i + 1, stop - i - 1);
                    i = close < 0 ? m_html.size() : close + 1;
                } else {
                    const qsizetype start = i;
                    // A slash does not end an unquoted value, so a path such as /a/b stays whole.
                    while (i < m_html.size() && !isSpace(m_html.at(i)) && m_html.at(i) != QLatin1Char('>')) {
                        ++i;
                    }
                    value = m_html.mid(start, i - start);
                }
            }
            // Of several attributes with the same name, the first one wins.
            bool repeated = false;
            for (const auto &attribute : std::as_const(node.attributes)) {
                repeated = repeated || attribute.first == name;
            }
            if (!repeated) {
                node.attributes.append({name, DesktopHtmlFragment::decodeEntities(value)});
            }
        }
        // Must come before the append, since it may pop the stack and so change which element
        // becomes the parent.
        closeImplied(node.tag);
        current()->children.append(node);
        const bool isVoid = voidElements().contains(node.tag) || selfClosing;
        // These elements are not put on the stack; their content becomes a single text child, so a
        // "<" in a script opens nothing and entities stay undecoded. Unlike in flushText(), an
        // empty range still adds a node.
        if (node.tag == QLatin1String("script") || node.tag == QLatin1String("style") ||
            node.tag == QLatin1String("textarea") || node.tag == QLatin1String("title")) {
            // Raw text up to the matching end tag.
            const QString endMark = QStringLiteral("</") + node.tag;
            const qsizetype close = m_html.indexOf(endMark, i, Qt::CaseInsensitive);
            const qsizetype stop = close < 0 ? m_html.size() : close;
            DesktopHtmlNode raw;
            raw.kind = DesktopHtmlNode::Kind::Text;
            raw.text = m_html.mid(i, stop - i);
            current()->children.last().children.append(raw);
            if (close < 0) {
                return m_html.size();
            }
            const qsizetype gt = m_html.indexOf(QLatin1Char('>'), close);
            return gt < 0 ? m_html.size() : gt + 1;
        }
        if (!isVoid) {
            // The stack counts the root too, so at most maxDepth elements can be open at once.
            // With a limit of 2, root and one element give size 2 and a second may open; at size 3
            // the next is refused, and run() drops the whole tree.
            if (m_stack.size() > DesktopHtmlFragment::maxDepth) {
                m_tooDeep = true;
                return m_html.size();
            }
            // The pointer must name the stored copy in the parent's list, not the local node.
            m_stack.append(&current()->children.last());
        }
        return i;
    }

    // Held by reference, so the string must outlive the Builder, as it does within parse().
    const QString &m_html;
    DesktopHtmlNode m_root;
    QList<DesktopHtmlNode *> m_stack;
    bool m_tooDeep = false;
};

// Goes depth first, so elements come in the order of their start tags. The recursion is as deep as
// the tree, which maxDepth bounds for parsed input.
void collect(const DesktopHtmlNode &node, QList<const DesktopHtmlNode *> &out)
{
    for (const DesktopHtmlNode &child : node.children) {
        if (child.kind == DesktopHtmlNode::Kind::Element) {
            out.append(&child);
            collect(child, out);
        }
    }
}

} // namespace

// Names are compared exactly and parsed names are lower case, so ask in lower case. An attribute
// written without a value gives an empty string, a missing one nullopt.
std::optional<QString> DesktopHtmlNode::attribute(const QString &name) const
{
    for (const auto &pair : attributes) {
        if (pair.first == name) {
            return pair.second;
        }
    }
    return std::nullopt;
}

// Gives nullopt only when the nesting goes beyond maxDepth; empty input gives a root without
// children.
std::optional<DesktopHtmlNode> DesktopHtmlFragment::parse(const QString &html)
{
    return Builder(html).run();
}

// The pointers lead into the caller's tree, so they hold only while it lives unchanged. The root
// itself is left out.
QList<const DesktopHtmlNode *> DesktopHtmlFragment::elements(const DesktopHtmlNode &root)
{
    QList<const DesktopHtmlNode *> out;
    collect(root, out);
    return out;
}

// Works in a single pass and leaves what it cannot resolve as written. Output is not scanned
// again, so "&amp;lt;" becomes "&lt;" and not "<".
QString DesktopHtmlFragment::decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // Allows names of up to 11 characters, so a lone ampersand does not reach for a distant
        // semicolon.
        if (semi < 0 || semi - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QString name = text.mid(i + 1, semi - i - 1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // For "&#x4E2D;" the digits after the x are read as hexadecimal and give U+4E2D;
            // "&#65;" is read as decimal and gives "A".
            const uint code =
                name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                    ? name.mid(2).toUInt(&ok, 16)
                    : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values above the Unicode range are no characters, so they stay
            // as literal text.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                out.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
                i = semi + 1;
                continue;
            }
        } else if (const auto found = namedEntities().constFind(name); found != namedEntities().constEnd()) {
            out.append(found.value());
            i = semi + 1;
            continue;
        }
        // Only the ampersand is consumed, so a later entity is still found: in "&x &lt;" the first
        // try looks up "x &lt" and fails, then the scan reaches the second ampersand and the
        // result is "&x <".
        out.append(c);
        ++i;
    }
    return out;
}
