#pragma once

#include "core/errors.h"
#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <exception>
#include <optional>

// The lenient reading of a paged answer whose service sends the rows and their count in any of
// several places: "rows", "records" or "list" (and "items" inside "data") with "total", "count" or
// "totalCount", at the top of the body, inside its "data" object or one level deeper, or "data" as
// the list itself.

struct PagePayload
{
    QList<Json> rows; // as sent, objects or not
    qint64 total = 0;
};

// The page of a decoded body, in this order: the body's own rows with its "total"; no rows and a
// total of 0 as the empty page; the "data" object's rows with its count, else the body's; that
// object's own "data" with its own count only; "data" as a list, its length as the total. None when
// no place holds a list with a count (a count that is missing, unreadable or negative is none).
std::optional<PagePayload> readPagePayload(const Json &body);

// The body's "code" (a number's whole part, else its text as a whole number, else -1) when it is 0
// or 200; any other code throws ApiException with the trimmed "msg", or the fallback when that is
// blank, and the code.
int checkedResponseCode(const Json &body, const QString &fallback);

// Runs `read` (records read from a body whose code was `code`); a FormatError it raises comes back
// as an ApiException with the format error's message, that code and the format error as its cause.
template <typename Read>
auto readWithResponseCode(int code, Read read)
{
    try {
        return read();
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
}

// The texts of one paged read: the failed code's fallback, a body without a page, an item that is no
// object.
struct PagePayloadTexts
{
    QString failed;
    QString malformed;
    QString rowMalformed;
};

template <typename Row>
struct PagePayloadRows
{
    QList<Row> rows; // in the order received
    qint64 total = 0;
};

// The body's page with every item an object, the checks above applied. Throws ApiException.
struct CheckedPagePayload
{
    QList<Json> rows;
    qint64 total = 0;
    int code = -1;
};
CheckedPagePayload checkedPagePayload(const Json &body, const PagePayloadTexts &texts);

// The body's page, each item read with `Row::fromJson`; a format error of any row fails the page as
// an ApiException carrying the body's code.
template <typename Row>
PagePayloadRows<Row> readPagePayloadRows(const Json &body, const PagePayloadTexts &texts)
{
    const CheckedPagePayload page = checkedPagePayload(body, texts);
    return readWithResponseCode(page.code, [&page] {
        PagePayloadRows<Row> result;
        result.total = page.total;
        result.rows.reserve(page.rows.size());
        for (const Json &row : page.rows) {
            result.rows.append(Row::fromJson(row));
        }
        return result;
    });
}

// The body's "data" object after the code check; data that is no object throws ApiException with
// `malformed` and the code.
struct CheckedDataObject
{
    const Json &data;
    int code = -1;
};
CheckedDataObject checkedDataObject(const Json &body, const QString &fallback, const QString &malformed);
