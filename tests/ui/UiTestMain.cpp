// The window tests' main: a QApplication named as the program names it, and a cache folder of
// this test process's own, so that parallel test processes never share the run's output file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The offscreen platform says once per window that it cannot pass size hints on; nothing else is
// held back.
QtMessageHandler previousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time needs no window system.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QTemporaryDir cacheHome;
    if (!cacheHome.isValid()) {
        return 1;
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(cacheHome.path()));
    }
    previousHandler = qInstallMessageHandler(FilterMessages);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    return RUN_ALL_TESTS();
}
