/*
 * Reads a calendar to-do from JSON whose fields may stand under either of two keys.
 */
#include "features/dashboards/todo_item_vo.h"

#include "core/json_fields.h"

namespace {

// The first of the two keys that holds a value.
std::optional<QString> eitherText(const JsonFields &fields, const char *preferred, const char *fallback)
{
    // The choice goes by presence, not by content: a preferred key read as empty text still wins
    // over the fallback.
    std::optional<QString> text = fields.optionalText(preferred);
    return text ? text : fields.optionalText(fallback);
}

} // namespace

TodoItemVo TodoItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    TodoItemVo item;
    item.id = eitherText(fields, "todoId", "id").value_or(QString());
    item.title = eitherText(fields, "todoTitle", "title").value_or(QString());
    item.content = eitherText(fields, "todoContent", "content");
    item.status = eitherText(fields, "todoStatus", "status").value_or(QStringLiteral("pending"));
    return item;
}
