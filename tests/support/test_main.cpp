#include "support/test_main.h"

#include <QtNetwork/QSslSocket>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<TestClassEntry> &entries()
{
    static std::vector<TestClassEntry> list;
    return list;
}

const TestClassEntry *entryNamed(const char *name)
{
    for (const TestClassEntry &entry : entries()) {
        if (std::strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

TestClassRegistration::TestClassRegistration(TestClassEntry entry)
{
    entries().push_back(entry);
}

int runRegisteredTestClass(int argc, char **argv)
{
#ifdef Q_OS_WIN
    // As the shipped runner does, before Qt compiles a pattern: the PCRE JIT's thread_local stack of a
    // mingw Qt Core can crash a thread as it ends.
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) {
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    }
#endif
    const TestClassEntry *entry = argc > 1 ? entryNamed(argv[1]) : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "usage: %s <test class> [Qt Test arguments]\ntest classes:\n",
                     argc > 0 ? argv[0] : "tests");
        for (const TestClassEntry &known : entries()) {
            std::fprintf(stderr, "  %s\n", known.name);
        }
        return argc > 1 ? 2 : 1;
    }
    // The class name is ours, not Qt Test's: the class sees the program name and what followed.
    std::vector<char *> args(argv, argv + argc);
    args.erase(args.begin() + 1);
    args.push_back(nullptr);
    int count = argc - 1;

#ifdef Q_OS_WIN
    // The local service's authority is trusted through the configuration, which Windows' own TLS
    // (schannel) does not read: the tests use OpenSSL's backend, shipped beside Qt.
    QSslSocket::setActiveBackend(QStringLiteral("openssl"));
#endif
    entry->initMain();
    std::unique_ptr<QCoreApplication> app;
    if (entry->kind == TestApplicationKind::widgets) {
        app = std::make_unique<QApplication>(count, args.data());
    } else {
        app = std::make_unique<QCoreApplication>(count, args.data());
    }
    app->setAttribute(Qt::AA_Use96Dpi, true);
    return entry->run(count, args.data());
}

int main(int argc, char **argv)
{
    return runRegisteredTestClass(argc, argv);
}
