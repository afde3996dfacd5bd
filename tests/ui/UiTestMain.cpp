// The window tests' main: a QApplication named as the program names it, and cache, settings and
// runtime folders of this test process's own, so that parallel test processes never share a file
// and the user's own settings are never read or written. Every test starts with empty settings,
// as a first start of the program does: what one test's window remembered (a folder saved into, a
// model) never steers the next test's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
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

// Empties the settings before each test.
class FreshSettings : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { QSettings().clear(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests at build time needs no window system.
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QTemporaryDir testHome;
    if (!testHome.isValid()) {
        return 1;
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(testHome.filePath(QStringLiteral("cache"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(testHome.filePath(QStringLiteral("config"))));
    // The runtime folder must be the user's alone (mode 0700), as the desktop makes it.
    const QString runtime = testHome.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    previousHandler = qInstallMessageHandler(FilterMessages);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}
