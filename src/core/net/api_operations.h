#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ApiClient;

// The requests an API object sends, as functions: built from a client here, or by an adapter that
// rewrites paths and re-checks scope and rights around each call, or scripted by a test. Each
// function starts its request when called.
struct ApiOperations
{
    using Get = std::function<QCoro::Task<ApiResponse>(QString path, QueryParameters query)>;
    // The body as a JSON object, envelope unchecked.
    using RawGet = std::function<QCoro::Task<Json>(QString path, QueryParameters query)>;
    using Write = std::function<QCoro::Task<ApiResponse>(QString path, Json body)>;
    using RawWrite = std::function<QCoro::Task<Json>(QString path, Json body)>;
    using Delete = std::function<QCoro::Task<ApiResponse>(QString path)>;
    // The file is sent under the field "file" with the given name.
    using Multipart =
        std::function<QCoro::Task<ApiResponse>(QString path, QString filePath, QString fileName)>;

    Get get;
    RawGet rawGet;
    Write post;
    Write put;
    RawWrite rawPost;
    RawWrite rawPut;
    Delete del;
    Multipart multipart;

    // The operations of a client, bound to the scope when one is given; its rawGet is a ReadingRawGet. Fails
    // with a StateError when called after the client is gone.
    static ApiOperations of(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);
    // The management realm's client, read at the moment of each call, bound to the scope when one
    // is given.
    static ApiOperations management(std::optional<ManagementDomainScope> scope = std::nullopt);
};

// A RawGet that can also hand a successful JSON answer to the caller's reader instead of parsing it
// whole: a client's own, or an adapter's that maps the path and asks its scope and rights around the
// read itself (the av route adapter). Found through the RawGet it is stored in (`of`): any other
// wrapper is a function of another type that `of` does not see through, so an answer that passes it
// is parsed whole and handed through it, and a wrapper's checks can never be bypassed.
struct ReadingRawGet
{
    using Read = std::function<QCoro::Task<Json>(QString path, QueryParameters query, JsonBodyReader reader)>;
    Read read;

    QCoro::Task<Json> operator()(QString path, QueryParameters query) const
    {
        return read(std::move(path), std::move(query), {});
    }
    // The reading form of the RawGet, when it has one; null otherwise.
    static const ReadingRawGet *of(const ApiOperations::RawGet &get) { return get.target<ReadingRawGet>(); }
};
