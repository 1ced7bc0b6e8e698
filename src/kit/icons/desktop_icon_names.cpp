/*
 * Answers two questions from one compile-time table: which code point belongs to an icon name, and
 * which names are known. A lookup walks the table from the top and returns an empty optional when
 * no row matches, so the caller decides what an unknown name means. The name list is built afresh
 * from the same rows, so a row added to the table shows up in both answers at once. The table
 * never changes at run time, and neither function needs the other to be called first.
 */
#include "kit/icons/desktop_icon_names.h"

#include <array>
#include <utility>

namespace {

// One row of the table. The name points at a string literal, which lives as long as the program,
// so a row owns no memory and the table can be constexpr.
struct IconEntry
{
    const char *name;
    char32_t codepoint;
};

// Element type and count are deduced from the rows, so a new icon takes one added line and no size
// to keep in step. The rows stand in alphabetical order and desktopIconNames() hands them out in
// that order, but the lookup does not depend on it. Names must stay unique: a second row with the
// same name would never be reached.
constexpr std::array iconEntries{
    IconEntry{"account_balance_wallet", 0xe850},
    IconEntry{"add", 0xe145},
    IconEntry{"add_comment", 0xe266},
    IconEntry{"arrow_downward", 0xe5db},
    IconEntry{"arrow_drop_down", 0xe5c5},
    IconEntry{"arrow_upward", 0xe5d8},
    IconEntry{"attach_file", 0xe226},
    IconEntry{"broken_image", 0xe3ad},
    IconEntry{"calendar_today", 0xe935},
    IconEntry{"cancel", 0xe5c9},
    IconEntry{"chat_bubble", 0xe0ca},
    IconEntry{"check", 0xe5ca},
    IconEntry{"check_box", 0xe834},
    IconEntry{"check_box_outline_blank", 0xe835},
    IconEntry{"check_circle", 0xe86c},
    IconEntry{"check_circle_outline", 0xe92d},
    IconEntry{"chevron_left", 0xe5cb},
    IconEntry{"chevron_right", 0xe5cc},
    IconEntry{"clear", 0xe14c},
    IconEntry{"close", 0xe5cd},
    IconEntry{"cloud_upload", 0xe2c3},
    IconEntry{"code", 0xe86f},
    IconEntry{"content_copy", 0xe14d},
    IconEntry{"data_object", 0xead3},
    IconEntry{"date_range", 0xe916},
    IconEntry{"delete_outline", 0xe92e},
    IconEntry{"description", 0xe873},
    IconEntry{"edit", 0xe3c9},
    IconEntry{"error", 0xe000},
    IconEntry{"error_outline", 0xe001},
    IconEntry{"expand_less", 0xe5ce},
    IconEntry{"expand_more", 0xe5cf},
    IconEntry{"file_download", 0xe2c4},
    IconEntry{"filter_list", 0xe152},
    IconEntry{"format_align_center", 0xe234},
    IconEntry{"format_align_justify", 0xe235},
    IconEntry{"format_align_left", 0xe236},
    IconEntry{"format_align_right", 0xe237},
    IconEntry{"format_bold", 0xe238},
    IconEntry{"format_clear", 0xe239},
    IconEntry{"format_color_fill", 0xe23a},
    IconEntry{"format_color_text", 0xe23c},
    IconEntry{"format_indent_decrease", 0xe23d},
    IconEntry{"format_indent_increase", 0xe23e},
    IconEntry{"format_italic", 0xe23f},
    IconEntry{"format_list_bulleted", 0xe241},
    IconEntry{"format_list_numbered", 0xe242},
    IconEntry{"format_quote", 0xe244},
    IconEntry{"format_size", 0xe245},
    IconEntry{"format_underlined", 0xe249},
    IconEntry{"help_outline", 0xe8fd},
    IconEntry{"home", 0xe88a},
    IconEntry{"image", 0xe3f4},
    IconEntry{"inbox", 0xe156},
    IconEntry{"indeterminate_check_box", 0xe909},
    IconEntry{"info", 0xe88e},
    IconEntry{"insert_drive_file", 0xe24d},
    IconEntry{"keyboard_arrow_down", 0xe313},
    IconEntry{"keyboard_arrow_up", 0xe316},
    IconEntry{"keyboard_double_arrow_left", 0xeac3},
    IconEntry{"keyboard_double_arrow_right", 0xeac9},
    IconEntry{"link", 0xe157},
    IconEntry{"lock", 0xe897},
    IconEntry{"lock_outline", 0xe899},
    IconEntry{"logout", 0xe9ba},
    IconEntry{"menu", 0xe5d2},
    IconEntry{"more_horiz", 0xe5d3},
    IconEntry{"notifications", 0xe7f4},
    IconEntry{"notifications_active", 0xe7f7},
    IconEntry{"person", 0xe7fd},
    IconEntry{"picture_as_pdf", 0xe415},
    IconEntry{"redo", 0xe15a},
    IconEntry{"refresh", 0xe5d5},
    IconEntry{"remove", 0xe15b},
    IconEntry{"replay", 0xe042},
    IconEntry{"schedule", 0xe8b5},
    IconEntry{"search", 0xe8b6},
    IconEntry{"settings", 0xe8b8},
    IconEntry{"strikethrough_s", 0xe257},
    IconEntry{"subscript", 0xf111},
    IconEntry{"superscript", 0xf112},
    IconEntry{"sync", 0xe627},
    IconEntry{"title", 0xe264},
    IconEntry{"tune", 0xe429},
    IconEntry{"undo", 0xe166},
    IconEntry{"unfold_less", 0xe5d6},
    IconEntry{"unfold_more", 0xe5d7},
    IconEntry{"upload_file", 0xe9fc},
    IconEntry{"verified_user", 0xe8e8},
    IconEntry{"view_column", 0xe8ec},
    IconEntry{"visibility", 0xe8f4},
    IconEntry{"visibility_off", 0xe8f5},
    IconEntry{"warning", 0xe002},
};

} // namespace

std::optional<char32_t> desktopIconCodepoint(const QString &name)
{
    for (const IconEntry &entry : iconEntries) {
        // The whole name must match, case included: "undo" gives 0xe166, while "Undo" or "und"
        // pass every row and give nothing.
        if (name == QLatin1String(entry.name)) {
            return entry.codepoint;
        }
    }
    return std::nullopt;
}

QList<QString> desktopIconNames()
{
    QList<QString> names;
    // Reserving first lets the appends fill one allocation; each append makes a QString of its own
    // from the Latin-1 literal.
    names.reserve(qsizetype(iconEntries.size()));
    for (const IconEntry &entry : iconEntries) {
        names.append(QLatin1String(entry.name));
    }
    return names;
}
