// The cost of the API client's binding, interceptors and envelope over bare requests: the same small
// JSON requests against the local service, once through ApiClient and once through a bare
// QNetworkAccessManager, in one run. Target: at most 10% more time through the client.
#include "core/net/api_client.h"
#include "core/net/api_log.h"

#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRequests = 2000;
constexpr int kInFlight = 8;

QCoro::Task<void> throughClient(ApiClient *client, int count)
{
    for (int i = 0; i < count; ++i) {
        co_await client->get(QStringLiteral("/bench"));
    }
}

QCoro::Task<void> throughBareManager(QNetworkAccessManager *manager, QUrl url, int count)
{
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        QNetworkReply *reply = manager->get(request);
        SharedResult<void> done;
        QObject::connect(reply, &QNetworkReply::finished, reply, [done]() mutable { done.setDone(); });
        co_await done;
        const QByteArray body = reply->readAll();
        const Json parsed = Json::parse(body.constData(), body.constData() + body.size());
        (void)parsed;
        reply->deleteLater();
    }
}

template <typename Start>
double measure(Start start)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < kInFlight; ++i) {
        workers.push_back(start(kRequests / kInFlight));
    }
    for (auto &worker : workers) {
        waitForTask(worker, std::chrono::minutes(5));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ApiLog::setSink(nullptr);
    ApiFixture fixture(LocalService::Protocol::Http);
    fixture.signIn();
    fixture.service.on("GET", "/bench", [](const ServiceRequest &) -> ServiceReply {
        return nlohmann::ordered_json{
            {"code", 200}, {"msg", "ok"}, {"data", {{"id", 1790000000000000001}, {"amount", 1200.0}}}};
    });
    QNetworkAccessManager manager;
    const QUrl url = fixture.service.url("/bench");

    // Warm both paths (connections, caches) before measuring.
    measure([&](int n) { return throughClient(fixture.client.get(), n / 10); });
    measure([&](int n) { return throughBareManager(&manager, url, n / 10); });

    // Interleaved rounds, medians: the machine may be busy with other work.
    std::vector<double> bareRounds;
    std::vector<double> clientRounds;
    for (int round = 0; round < 7; ++round) {
        bareRounds.push_back(measure([&](int n) { return throughBareManager(&manager, url, n); }));
        clientRounds.push_back(measure([&](int n) { return throughClient(fixture.client.get(), n); }));
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double bare = median(bareRounds);
    const double client = median(clientRounds);
    std::printf("requests: %d (%d in flight), median of 7 rounds\n", kRequests, kInFlight);
    std::printf("bare QNetworkAccessManager: %.1f ms\n", bare);
    std::printf("ApiClient:                  %.1f ms\n", client);
    std::printf("ratio: %.3f (target <= 1.10)\n", client / bare);
    return 0;
}
