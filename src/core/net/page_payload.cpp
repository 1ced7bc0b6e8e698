/*
 * Finds the rows and the count of a paged answer by trying one place after another, and turns a
 * refused code or an unusable shape into an exception. The checked functions test the code before
 * the shape, so a refusal is told with its own message and not as a malformed page. The code then
 * travels with the result, for errors found later while reading rows.
 */
#include "core/net/page_payload.h"

#include "core/api_response.h"
#include "core/json_fields.h"

#include <initializer_list>

namespace {

// A null that outlives the calls, so `firstPresent` can return a reference even when it finds
// nothing.
const Json absent;

const Json &firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const Json &value = JsonFields::member(object, key);
        // Null counts as missing: {"rows": null, "list": [1]} gives the list.
        if (!value.is_null()) {
            return value;
        }
    }
    return absent;
}

std::optional<PagePayload> listWithCount(const Json &rows, std::optional<qint64> count)
{
    if (!rows.is_array() || !count) {
        return std::nullopt;
    }
    return PagePayload{QList<Json>(rows.begin(), rows.end()), *count};
}

std::optional<qint64> countOf(const Json &value)
{
    return value.is_null() ? std::nullopt : Envelope::total(value);
}

} // namespace

std::optional<PagePayload> readPagePayload(const Json &body)
{
    const Json &rows = firstPresent(body, {"rows", "records", "list"});
    const std::optional<qint64> count = countOf(JsonFields::member(body, "total"));
    if (rows.is_null() && count == 0) {
        return PagePayload{};
    }
    if (auto page = listWithCount(rows, count)) {
        return page;
    }
    const Json &data = JsonFields::member(body, "data");
    if (data.is_object()) {
        const Json &dataRows = firstPresent(data, {"rows", "records", "list", "items"});
        const Json &dataCount = firstPresent(data, {"total", "count", "totalCount"});
        // The count may stand outside the object that holds the rows: {"total": 40, "data":
        // {"rows": [...]}} gives 40.
        const Json &counted =
            dataCount.is_null() ? firstPresent(body, {"total", "count", "totalCount"}) : dataCount;
        if (auto page = listWithCount(dataRows, countOf(counted))) {
            return page;
        }
        const Json &inner = JsonFields::member(data, "data");
        if (inner.is_object()) {
            return listWithCount(firstPresent(inner, {"rows", "records", "list", "items"}),
                                 countOf(firstPresent(inner, {"total", "count", "totalCount"})));
        }
        return std::nullopt;
    }
    if (data.is_array()) {
        // The length wins over a count beside the list: {"total": 50, "data": [a, b]} gives a
        // total of 2.
        return PagePayload{QList<Json>(data.begin(), data.end()), qint64(data.size())};
    }
    return std::nullopt;
}

int checkedResponseCode(const Json &body, const QString &fallback)
{
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

CheckedPagePayload checkedPagePayload(const Json &body, const PagePayloadTexts &texts)
{
    const int code = checkedResponseCode(body, texts.failed);
    std::optional<PagePayload> page = readPagePayload(body);
    if (!page) {
        throw ApiException(texts.malformed, std::nullopt, code);
    }
    // Run through the helper so that the FormatError leaves as an ApiException with the code; the
    // 0 only gives it something to return.
    readWithResponseCode(code, [&] {
        for (const Json &row : page->rows) {
            if (!row.is_object()) {
                throw FormatError(texts.rowMalformed);
            }
        }
        return 0;
    });
    return CheckedPagePayload{std::move(page->rows), page->total, code};
}

CheckedDataObject checkedDataObject(const Json &body, const QString &fallback, const QString &malformed)
{
    const int code = checkedResponseCode(body, fallback);
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(malformed, std::nullopt, code);
    }
    // The result refers to the object inside `body` and copies nothing, so `body` must outlive it.
    return CheckedDataObject{data, code};
}
