// The Help menu: About Velmora, reached with the mouse as a user reaches it, shows the version the
// build was made from.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "UiTestSupport.h"

namespace {

TEST(HelpMenu, AboutShowsTheProjectVersion) {
    const TestWindow window;
    auto* menuBar = window.Find<QMenuBar>("MenuBar");
    auto* help = window.Find<QMenu>("HelpMenu");
    auto* about = window.Find<QAction>("AboutCtl");
    EXPECT_EQ(help->title(), QStringLiteral("&Help"));
    EXPECT_EQ(about->text(), QStringLiteral("&About Velmora"));

    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(help->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(about).center());

    ASSERT_EQ(window.Script->Messages.size(), 1u);
    const QStringList lines = window.Script->Messages[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.front(), QStringLiteral("Velmora " VELMORA_VERSION));
    EXPECT_TRUE(lines.back().contains(QStringLiteral("GNU General Public License")))
        << lines.back().toStdString();
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(window.Script->Errors.empty());
}

}  // namespace
