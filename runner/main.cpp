// The process: creates the QApplication, loads the application library from "data" beside the
// executable and shows the root widget it gives.
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <memory>

namespace {
using CreateRoot = QWidget *(*)();
using Shutdown = void (*)();
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString dataDir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
    QLibrary library(QDir(dataDir).filePath(QStringLiteral("app")));
    if (!library.load()) {
        std::fprintf(stderr, "Cannot load the application library: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    auto createRoot = reinterpret_cast<CreateRoot>(library.resolve("corvane_app_create_root"));
    auto shutdown = reinterpret_cast<Shutdown>(library.resolve("corvane_app_shutdown"));
    if (!createRoot || !shutdown) {
        std::fprintf(stderr, "The application library has no entry point.\n");
        return 1;
    }
    int result = 0;
    {
        std::unique_ptr<QWidget> root(createRoot());
        // The start-up screen sizes and centres the window itself; this only avoids a first small frame.
        root->resize(1440, 900);
        root->show();
        result = application.exec();
    }
    // The library's process-wide services hold QObjects: release them while the application exists.
    shutdown();
    return result;
}
