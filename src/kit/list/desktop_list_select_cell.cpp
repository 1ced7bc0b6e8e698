#include "kit/list/desktop_list_select_cell.h"

#include "kit/forms/desktop_select_menu.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <utility>

namespace {

constexpr int selectCellFontSize = 13;
constexpr int selectBoxHeight = 28;
constexpr int selectTrailingGap = 6;
constexpr int selectBusySize = 12;
constexpr int selectLinkPadding = 2;

QFont selectCellFont()
{
    return DesktopThemeFonts::font(selectCellFontSize);
}

int trailingWidth(const DesktopListSelectCell::Spec &spec)
{
    if (spec.busy) {
        return selectBusySize;
    }
    if (spec.linkLabel.isEmpty()) {
        return 0;
    }
    return QFontMetrics(selectCellFont()).horizontalAdvance(spec.linkLabel) + 2 * selectLinkPadding;
}

QString chosenLabel(const DesktopListSelectCell::Spec &spec)
{
    if (spec.chosen) {
        for (const auto &[value, label] : spec.options) {
            if (value == *spec.chosen) {
                return label;
            }
        }
    }
    return {};
}

void paintTrailing(QPainter &painter, const QRect &content, const DesktopListSelectCell::Spec &spec)
{
    const QRect trailing = DesktopListSelectCell::trailingRect(content, spec);
    if (spec.busy) {
        painter.setPen(QPen(DesktopPalette::accent, 2));
        painter.drawArc(QRectF(trailing).adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
    } else if (!spec.linkLabel.isEmpty()) {
        painter.setFont(selectCellFont());
        painter.setPen(spec.link ? DesktopPalette::accent : DesktopPalette::disabledText);
        painter.drawText(trailing, Qt::AlignCenter, spec.linkLabel);
    }
}

// The fixed status as a tag centred in the box's place.
void paintFixedCell(QPainter &painter, const QRect &content, const DesktopListSelectCell::Spec &spec)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = DesktopListSelectCell::boxRect(content, spec);
    const QString label = chosenLabel(spec).isEmpty() ? spec.hint : chosenLabel(spec);
    const QFontMetrics metrics(DesktopThemeFonts::font(12));
    const int width = std::min(box.width(), metrics.horizontalAdvance(label) + 16);
    const QRect tag(box.left() + (box.width() - width) / 2, box.center().y() - 11, width, 22);
    const DesktopWebTagColors colours = desktopWebTagColors(*spec.fixedTone);
    painter.setPen(QPen(colours.border, 1));
    painter.setBrush(colours.fill);
    painter.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setFont(DesktopThemeFonts::font(12));
    painter.setPen(colours.text);
    painter.drawText(tag, Qt::AlignCenter, metrics.elidedText(label, Qt::ElideRight, tag.width() - 8));
    paintTrailing(painter, content, spec);
    painter.restore();
}

void paintSelectCell(QPainter &painter, const QRect &content, const DesktopListSelectCell::Spec &spec)
{
    if (spec.fixedTone) {
        paintFixedCell(painter, content, spec);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = DesktopListSelectCell::boxRect(content, spec);
    painter.setPen(QPen(spec.reacts ? DesktopPalette::border : DesktopPalette::disabledBorder, 1));
    painter.setBrush(spec.reacts ? DesktopPalette::white : DesktopPalette::disabledFill);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    const QString label = chosenLabel(spec);
    const bool hinted = label.isEmpty();
    const QColor textColour = !spec.reacts ? DesktopPalette::disabledText
                              : hinted     ? DesktopPalette::placeholder
                                           : DesktopPalette::primaryText;
    painter.setFont(selectCellFont());
    painter.setPen(textColour);
    const QRect textRect = box.adjusted(8, 0, -22, 0);
    const QString shown = QFontMetrics(selectCellFont())
                              .elidedText(hinted ? spec.hint : label, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);

    // The chevron of a select.
    const QPointF tip(box.right() - 12, box.center().y() + 2);
    QPainterPath chevron;
    chevron.moveTo(tip.x() - 4, tip.y() - 4);
    chevron.lineTo(tip);
    chevron.lineTo(tip.x() + 4, tip.y() - 4);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(spec.reacts ? DesktopPalette::secondaryText : DesktopPalette::disabledText, 1.4));
    painter.drawPath(chevron);

    paintTrailing(painter, content, spec);
    painter.restore();
}

} // namespace

QRect DesktopListSelectCell::boxRect(const QRect &content, const Spec &spec)
{
    const int trailing = trailingWidth(spec);
    const int width = std::max(40, content.width() - (trailing > 0 ? trailing + selectTrailingGap : 0));
    return QRect(content.left(), content.center().y() - selectBoxHeight / 2 + 1, width, selectBoxHeight);
}

QRect DesktopListSelectCell::trailingRect(const QRect &content, const Spec &spec)
{
    const int trailing = trailingWidth(spec);
    if (trailing == 0) {
        return {};
    }
    const QRect box = boxRect(content, spec);
    const int height = spec.busy ? selectBusySize : 24;
    return QRect(box.right() + 1 + selectTrailingGap, content.center().y() - height / 2 + 1, trailing,
                 height);
}

QString DesktopListSelectCell::signature(const Spec &spec)
{
    return QStringList{spec.chosen.value_or(QStringLiteral("\u2205")),
                       spec.hint,
                       spec.reacts ? QStringLiteral("1") : QStringLiteral("0"),
                       spec.busy ? QStringLiteral("1") : QStringLiteral("0"),
                       spec.linkLabel,
                       spec.link ? QStringLiteral("1") : QStringLiteral("0"),
                       spec.fixedTone ? QString::number(int(*spec.fixedTone)) : QString()}
        .join(QChar(0x1f));
}

DesktopSelectMenu *DesktopListSelectCell::openMenu(QWidget *view, const QRect &anchor, const Spec &spec)
{
    auto *menu = new DesktopSelectMenu(view);
    menu->setObjectName(spec.menuName);
    menu->setGeometry(anchor);
    menu->setAttribute(Qt::WA_TransparentForMouseEvents);
    menu->show();
    QList<QWidget *> items;
    for (const auto &[value, label] : spec.options) {
        const bool chosen = spec.chosen && *spec.chosen == value;
        auto *item = new DesktopMenuItemButton(label, chosen);
        item->setObjectName(spec.menuName + QStringLiteral("-") + value);
        if (!chosen) {
            item->setOnPressed([choose = spec.choose, value = value] {
                if (choose) {
                    choose(value);
                }
            });
        } else {
            item->setOnPressed([] {});
        }
        items.append(item);
    }
    menu->setItems(items);
    QPointer<DesktopSelectMenu> guarded(menu);
    menu->setOnClose([guarded] {
        if (guarded) {
            guarded->deleteLater();
        }
    });
    menu->open();
    return menu;
}

DesktopTableCell DesktopListSelectCell::cell(Spec spec)
{
    DesktopTableCell cell = DesktopTableCell::custom(
        [spec](QPainter &painter, const QRect &content) { paintSelectCell(painter, content, spec); }, {},
        spec.linkToolTip);
    cell.onClickAt = [spec](QWidget *view, const QRect &content, const QPoint &point) {
        const QRect trailing = trailingRect(content, spec);
        if (!spec.busy && spec.link && trailing.adjusted(-2, -2, 2, 2).contains(point)) {
            spec.link();
            return true;
        }
        const QRect box = boxRect(content, spec);
        if (!box.contains(point)) {
            return false;
        }
        if (spec.reacts && !spec.fixedTone) {
            openMenu(view, box, spec);
        }
        return true;
    };
    return cell;
}
