/*
 * Turns one JSON entry into a label and value pair; the sort field is only checked for type and
 * then dropped.
 */
#include "features/labor/dict_item_vo.h"

#include "core/errors.h"
#include "core/json_fields.h"

DictItemVo DictItemVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    const Json &sort = fields.value("dictSort");
    if (!sort.is_null() && !sort.is_number()) {
        throw FormatError(QStringLiteral("字典项 dictSort 不是数字"));
    }
    return {fields.text("dictLabel"), fields.text("dictValue")};
}
