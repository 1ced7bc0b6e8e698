/*
 * Converts material standards between JSON and text fields and holds the rules for their amounts.
 * Amount texts from JSON, forms and lists all pass through readMaterialDecimal; the callers differ
 * in what they do with a refused text: fromJson and normalizeMaterialAmount throw FormatError,
 * while materialAmountText shows it unchanged. Reading keeps the full precision, and rounding to
 * two places waits until toJson writes the record. The query maps its filter members to request
 * parameters.
 */
#include "features/materials/desktop_material_standard_models.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"

namespace {

const QString invalidAmount = QStringLiteral("请输入有效数值");

// The amount under the key: a decimal text as it came, or FormatError `malformed`.
QString amountOf(const Json &json, const char *key, const QString &malformed)
{
    // An empty text is no decimal, so a record without a price or safe stock is refused as
    // malformed instead of counting as zero.
    const std::optional<Decimal> value =
        readMaterialDecimal(JsonText::textOrEmpty(Envelope::member(json, key)));
    if (!value) {
        throw FormatError(malformed);
    }
    return canonicalMaterialDecimal(*value);
}

} // namespace

// The empty check must come first, because front() and back() need at least one character.
std::optional<Decimal> readMaterialDecimal(const QString &text)
{
    // The shared reader allows white space around the number; an amount text does not.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return std::nullopt;
    }
    return Decimal::parse(text);
}

QString canonicalMaterialDecimal(const Decimal &value)
{
    return value.stripTrailingZeros().toString();
}

QString normalizeMaterialAmount(const QString &text)
{
    // Trimmed here because readMaterialDecimal refuses outer white space, which typed text may
    // have.
    std::optional<Decimal> value = readMaterialDecimal(text.trimmed());
    if (!value) {
        throw FormatError(invalidAmount);
    }
    // Only longer fractions are rounded: 7.125 has scale 3 and becomes 7.13, while 7.1 has scale 1
    // and stays 7.1 without padding.
    if (value->scale() > 2) {
        value = value->round(2, RoundingMode::HalfUp);
    }
    return canonicalMaterialDecimal(*value);
}

QString materialAmountText(const QString &amount)
{
    const std::optional<Decimal> value = readMaterialDecimal(amount);
    return value ? value->toFixed2() : amount;
}

const QList<DesktopCodeLabel> &materialTypeLabels()
{
    static const QList<DesktopCodeLabel> labels{{QStringLiteral("consumable"), QStringLiteral("消耗品")},
                                                {QStringLiteral("reusable"), QStringLiteral("复用品")}};
    return labels;
}

DesktopMaterialStandard DesktopMaterialStandard::fromJson(const Json &json)
{
    DesktopMaterialStandard material;
    material.materialId =
        DesktopBaseDataApi::requiredText(json, "materialId", QStringLiteral("物料标准缺少 materialId"));
    material.materialName =
        DesktopBaseDataApi::requiredText(json, "materialName", QStringLiteral("物料标准缺少名称"));
    // An empty unit, type or status is accepted here although checkMaterial refuses it in a form,
    // so a record with gaps can still be read and shown.
    material.unitName = JsonText::textOrEmpty(Envelope::member(json, "unitName"));
    material.materialType = JsonText::textOrEmpty(Envelope::member(json, "materialType"));
    material.status = JsonText::textOrEmpty(Envelope::member(json, "status"));
    material.remark = JsonText::textOrEmpty(Envelope::member(json, "remark"));
    material.standardPrice =
        amountOf(json, "standardPrice", QStringLiteral("物料标准 standardPrice 格式异常"));
    material.safeStock = amountOf(json, "safeStock", QStringLiteral("物料标准 safeStock 格式异常"));
    return material;
}

Json DesktopMaterialStandard::toJson() const
{
    Json json = Json::object();
    // A material not yet created has no id, so the key is left out instead of being sent empty.
    if (!materialId.isEmpty()) {
        json["materialId"] = JsonText::toStd(materialId);
    }
    json["materialName"] = JsonText::toStd(materialName.trimmed());
    json["unitName"] = JsonText::toStd(unitName.trimmed());
    json["materialType"] = JsonText::toStd(materialType);
    // Either amount can throw here, in which case no JSON is returned.
    json["standardPrice"] = JsonText::toStd(normalizeMaterialAmount(standardPrice));
    json["safeStock"] = JsonText::toStd(normalizeMaterialAmount(safeStock));
    json["status"] = JsonText::toStd(status);
    json["remark"] = JsonText::toStd(remark.trimmed());
    return json;
}

const DesktopListFilterFields<DesktopMaterialStandardQuery> &DesktopMaterialStandardQuery::filterFields()
{
    using Query = DesktopMaterialStandardQuery;
    // Uses the default sort words, where the supplier query asks for the shortened ones.
    static const DesktopListFilterFields<Query> fields =
        DesktopListFilterFields<Query>({{QStringLiteral("materialName"), &Query::materialName},
                                        {QStringLiteral("unitName"), &Query::unitName},
                                        {QStringLiteral("materialType"), &Query::materialType},
                                        {QStringLiteral("status"), &Query::status}})
            .sortedBy(DesktopBaseDataApi::sortIn());
    return fields;
}

QueryParameters DesktopMaterialStandardQuery::toQueryParameters() const
{
    return filterFields().parameters(*this);
}
