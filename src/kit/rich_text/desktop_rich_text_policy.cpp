/*
 * Tests an HTML string against three fixed sets of names. isSupported parses the string and stops
 * at the first tag, attribute or style property that is not in its set, with declarations
 * splitting each style attribute into pairs for it. The sets are built on first use and returned
 * by reference, so later calls share them and no state depends on the input.
 */
#include "kit/rich_text/desktop_rich_text_policy.h"

#include "kit/rich_text/desktop_html_fragment.h"

const QSet<QString> &DesktopRichTextPolicy::allowedTags()
{
    static const QSet<QString> tags{
        QStringLiteral("p"),      QStringLiteral("div"),        QStringLiteral("br"),
        QStringLiteral("strong"), QStringLiteral("b"),          QStringLiteral("i"),
        QStringLiteral("em"),     QStringLiteral("u"),          QStringLiteral("s"),
        QStringLiteral("strike"), QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("code"),   QStringLiteral("ol"),         QStringLiteral("ul"),
        QStringLiteral("li"),     QStringLiteral("h1"),         QStringLiteral("h2"),
        QStringLiteral("h3"),     QStringLiteral("h4"),         QStringLiteral("h5"),
        QStringLiteral("h6"),     QStringLiteral("a"),          QStringLiteral("span"),
        QStringLiteral("img"),    QStringLiteral("sub"),        QStringLiteral("sup")};
    return tags;
}

const QSet<QString> &DesktopRichTextPolicy::allowedAttributes()
{
    // No other attribute passes, so an image with an alt text or an element with an id makes the
    // whole fragment unsupported.
    static const QSet<QString> attributes{QStringLiteral("href"), QStringLiteral("src"),
                                          QStringLiteral("style"), QStringLiteral("class")};
    return attributes;
}

const QSet<QString> &DesktopRichTextPolicy::allowedStyleProperties()
{
    static const QSet<QString> properties{
        QStringLiteral("color"),      QStringLiteral("background-color"), QStringLiteral("font-weight"),
        QStringLiteral("font-style"), QStringLiteral("text-decoration"),  QStringLiteral("font-size"),
        QStringLiteral("text-align"), QStringLiteral("padding-left")};
    return properties;
}

QList<QPair<QString, QString>> DesktopRichTextPolicy::declarations(const QString &style)
{
    QList<QPair<QString, QString>> out;
    for (const QString &part : style.split(QLatin1Char(';'))) {
        if (part.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        // Only the first colon separates, so a value may hold more of them. A part with no colon
        // becomes a property with an empty value instead of being dropped: "color: Red; bold"
        // gives (color, Red) and (bold, empty), and isSupported then rejects bold.
        const QString property = (colon < 0 ? part : part.left(colon)).trimmed().toLower();
        const QString value = colon < 0 ? QString() : part.mid(colon + 1).trimmed();
        out.append({property, value});
    }
    return out;
}

bool DesktopRichTextPolicy::isSupported(const QString &html)
{
    const std::optional<DesktopHtmlNode> root = DesktopHtmlFragment::parse(html);
    // HTML that yields no tree counts as unsupported, the same as a forbidden name.
    if (!root) {
        return false;
    }
    for (const DesktopHtmlNode *element : DesktopHtmlFragment::elements(*root)) {
        if (!allowedTags().contains(element->tag)) {
            return false;
        }
        for (const auto &attribute : element->attributes) {
            if (!allowedAttributes().contains(attribute.first)) {
                return false;
            }
            // class is in the allowed set, but only a blank one passes: class=" " is accepted and
            // class="note" is not.
            if (attribute.first == QLatin1String("class") && !attribute.second.trimmed().isEmpty()) {
                return false;
            }
            if (attribute.first == QLatin1String("style")) {
                for (const auto &declaration : declarations(attribute.second)) {
                    if (!allowedStyleProperties().contains(declaration.first)) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}
