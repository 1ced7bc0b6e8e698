#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class SessionRegistry;

// The texts of one area's av reads.
struct AvScopedReadTexts
{
    // The ArgumentError of a scope of another domain or a client of another realm.
    QString needsAvSession;
    // The StateError of a session or right that changed before or after a request.
    QString changed;
    // The StateError of a write whose right is missing before or after it ran.
    QString writeRefused = QString();
    // The StateError of a read right that is missing while the session is still the bound one, for
    // areas that tell the two apart; empty: `changed`.
    QString readRefused = QString();
};

// The av reads (and the writes, where an area has them) of an area whose calls are neither mapped list
// reads nor registered form saves, bound to one av management session: before and after every request
// the registry's scope must still be the bound one and the read check must hold, else the area's
// StateError, and a reply that comes after such a change is dropped. Useless once the scope changes;
// never rebound. Shared by the repositories of the area, which keep it alive while their calls run.
class AvScopedReader final
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError (the area's text) unless the scope is of the av domain and the client (the
    // management realm's by default) serves the management realm.
    // Writes need `canWrite` besides the read check (none: no write is allowed).
    static std::shared_ptr<AvScopedReader> create(Check canRead, ManagementDomainScope scope,
                                                  SessionRegistry &registry, ApiClient *client,
                                                  AvScopedReadTexts texts, Check canWrite = {});
    ~AvScopedReader();

    // The registry's scope is still the bound one and the read check holds.
    bool readable() const;
    // Throws the area's StateError unless readable: the session change first, then the missing read
    // right; with `also`, that check must hold besides (its failure is the missing read right).
    void guard(const Check &also = {}) const;
    const AvScopedReadTexts &texts() const;

    // The raw body of a GET, the session checked around it (with `also` besides the read check); a
    // request the client refused because the session moved on fails as the session change.
    static QCoro::Task<Json> get(std::shared_ptr<const AvScopedReader> reader, QString path,
                                 QueryParameters query, Check also = {});
    // The raw body of a POST or PUT, the session and both checks asked around it: a reply after the
    // write right went is dropped, although the service may have stored the write. A given
    // `writeCheck` stands for the bound write check, for areas whose writes need rights of their own.
    static QCoro::Task<Json> post(std::shared_ptr<const AvScopedReader> reader, QString path, Json body,
                                  Check writeCheck = {});
    static QCoro::Task<Json> put(std::shared_ptr<const AvScopedReader> reader, QString path, Json body,
                                 Check writeCheck = {});
    // A POST whose reply is read as an envelope (ApiClient::post), checked as `post`.
    static QCoro::Task<ApiResponse> postEnvelope(std::shared_ptr<const AvScopedReader> reader, QString path,
                                                 Json body, Check writeCheck = {});
    // A PUT and a DELETE whose replies are read as envelopes (ApiClient::put and ApiClient::del),
    // checked as `post`: areas whose writes each need their own right give it as `writeCheck`.
    static QCoro::Task<ApiResponse> putEnvelope(std::shared_ptr<const AvScopedReader> reader, QString path,
                                                Json body, Check writeCheck = {});
    static QCoro::Task<ApiResponse> deleteEnvelope(std::shared_ptr<const AvScopedReader> reader, QString path,
                                                   Check writeCheck = {});
    // A PUT read as an envelope whose write right is asked before it is sent only: after the reply the
    // session and the read right alone are checked, so a save the service took is not told as refused
    // because the write right went while it ran.
    static QCoro::Task<ApiResponse> putEnvelopeWriteFirst(std::shared_ptr<const AvScopedReader> reader,
                                                          QString path, Json body, Check writeCheck = {});
    // A server-side workbook (DesktopExcelDownload posting the body, as JSON or form-encoded) under the
    // bound scope and registry, checked as `post`: the session and both checks before and after it.
    static QCoro::Task<QByteArray> download(std::shared_ptr<const AvScopedReader> reader, QString path,
                                            Json body, bool formEncoded = false, Check writeCheck = {});
    // Throws the read StateError unless readable, else the write one unless the write check (or the
    // given one in its place) holds.
    void guardWrite(const Check &writeCheck = {}) const;

    struct State;

    // Any request of the client under the bound scope, for calls the ones above do not cover: `before`
    // asked before it and `after` after it, on a failure too (the same check unless given). Made for
    // JSON bodies, envelopes and stored file lists.
    template <typename Result>
    static QCoro::Task<Result> sendChecked(
        std::shared_ptr<const AvScopedReader> reader, std::function<void()> before,
        std::function<QCoro::Task<Result>(ApiClient &client, const ManagementDomainScope &scope)> send,
        std::function<void()> after = {});

private:
    explicit AvScopedReader(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

// The av envelope's code: the text of "code" parsed as an integer; none when it does not parse (a
// missing code too).
std::optional<qint64> avEnvelopeCode(const Json &body);
// "data" of a body whose code is 0 or 200; otherwise throws ApiException with the text of "msg" (the
// fallback when it is absent or null) and the parsed code.
const Json &avEnvelopeData(const Json &body, const QString &fallback);
// A JSON integer of at least 0; 2.0 is not one.
bool avIsCount(const Json &value);
