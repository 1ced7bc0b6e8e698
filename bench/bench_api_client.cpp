// The cost of the API client's binding, interceptors and envelope over bare requests: the same small
// JSON requests against the local service, once through ApiClient and once through a bare
// QNetworkAccessManager, in rounds that take turns in one run. Target: at most 5% more time through
// the client. A round sends 20,000 requests (8 in flight), about a second on a fast machine, so that
// the machine's hiccups are a small part of it. The service runs in a process of its own (this
// program started again with --serve) on the cores the client was not given, so that both paths
// measure the client's side alone: `taskset -c 2,3 bench_api_client --service-cores 4,5`.
//
//   bench_api_client [--requests N] [--rounds N] [--service-cores LIST]
#include "core/net/api_client.h"
#include "core/net/api_log.h"

#include "support/api_fixture.h"
#include "support/test_support.h"

#include "bench_cores.h"
#include "bench_service_process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace BenchCores;

namespace {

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
double measure(Start start, int requests)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < kInFlight; ++i) {
        workers.push_back(start(requests / kInFlight));
    }
    for (auto &worker : workers) {
        waitForTask(worker, std::chrono::minutes(5));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The service side: the one route on a free port, told on its first line; each line of input empties
// its record of requests, and the end of its input ends it.
int serve(const std::vector<int> &cores)
{
    if (!cores.empty() && !pinTo(cores)) {
        std::printf("cannot pin the service to %s\n", qPrintable(coresText(cores)));
        return 1;
    }
    LocalService service(LocalService::Protocol::Http);
    service.on("GET", "/bench", [](const ServiceRequest &) -> ServiceReply {
        return nlohmann::ordered_json{
            {"code", 200}, {"msg", "ok"}, {"data", {{"id", 1790000000000000001}, {"amount", 1200.0}}}};
    });
    service.start();
    std::printf("port %d\n", service.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        service.clearRequests();
    }
    service.stop();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--serve") == 0) {
        return serve(parseCores(QString::fromLatin1(argv[2])));
    }
    int requests = 20000;
    int rounds = 7;
    std::vector<int> serviceCores = otherCores(ownCores());
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--requests") == 0) {
            requests = std::max(kInFlight, std::atoi(argv[i + 1]));
        } else if (qstrcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (qstrcmp(argv[i], "--service-cores") == 0) {
            serviceCores = parseCores(QString::fromLatin1(argv[i + 1]));
        }
    }
    BenchServiceProcess service;
    const QByteArray first = service.start({coresText(serviceCores)});
    if (!first.startsWith("port ")) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const QByteArray port = first.mid(5);
    const QString baseUrl = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port);
    std::printf("client on cores %s, service on cores %s\n", qPrintable(coresText(ownCores())),
                qPrintable(coresText(serviceCores)));
    ApiLog::setSink(nullptr);
    ApiFixture fixture(baseUrl);
    fixture.signIn();
    QNetworkAccessManager manager;
    const QUrl url(baseUrl + QStringLiteral("/bench"));
    const auto client = [&](int n) { return throughClient(fixture.client.get(), n); };
    const auto bare = [&](int n) { return throughBareManager(&manager, url, n); };

    // Warm both paths (connections, caches) before measuring.
    measure(client, requests / 10);
    measure(bare, requests / 10);

    // Rounds taking turns, medians: the machine may be busy with other work.
    std::vector<double> bareRounds;
    std::vector<double> clientRounds;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        bareRounds.push_back(measure(bare, requests));
        clientRounds.push_back(measure(client, requests));
        ratios.push_back(clientRounds.back() / bareRounds.back());
        service.process()->write("clear\n");
        std::printf("round %d: bare %.1f ms, client %.1f ms, ratio %.3f\n", round + 1, bareRounds.back(),
                    clientRounds.back(), ratios.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("requests: %d a round (%d in flight), median of %d rounds\n", requests, kInFlight, rounds);
    std::printf("bare QNetworkAccessManager: %.1f ms\n", median(bareRounds));
    std::printf("ApiClient:                  %.1f ms\n", median(clientRounds));
    std::printf("ratio of medians: %.3f, median of the rounds' ratios %.3f (%.3f to %.3f; target <= 1.05)\n",
                median(clientRounds) / median(bareRounds), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
