// The window on a small screen: a 1366 x 768 laptop screen at 150 % scaling leaves 910 x 512
// logical pixels, less a taskbar. The test runs with QT_SCALE_FACTOR=1.5, as such a desktop runs
// the window.

#include <QCoreApplication>
#include <QGroupBox>
#include <QScreen>
#include <QScrollArea>

#include "UiTestSupport.h"

namespace {

// Set before main() makes the application, which reads it once.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "1.5");

// 1366 x 768 physical pixels at 150 %, less a 48-pixel taskbar and the window's title bar and frame.
constexpr int kRoomWidth = 1366 * 2 / 3 - 8;
constexpr int kRoomHeight = (768 - 48) * 2 / 3 - 32;

TEST(SmallScreen, TheWindowFitsA1366By768ScreenAt150Percent) {
    const TestWindow window;
    ASSERT_TRUE(kScaled);
    EXPECT_DOUBLE_EQ(window.Main->devicePixelRatioF(), 1.5);
    const QSize needed = window.Main->minimumSizeHint().expandedTo(window.Main->minimumSize());
    EXPECT_LE(needed.width(), kRoomWidth) << needed.width();
    EXPECT_LE(needed.height(), kRoomHeight) << needed.height();

    // Shrunk to that room, every control is still there: what does not fit scrolls into view.
    window.Main->resize(kRoomWidth, kRoomHeight);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Main->size(), QSize(kRoomWidth, kRoomHeight));
    auto* panels = window.Find<QScrollArea>("SettingsScrollArea");
    for (const char* name : {"WarpDefBox", "CodeGenBox"}) {
        auto* box = window.Find<QGroupBox>(name);
        EXPECT_TRUE(box->isVisible()) << name;
        EXPECT_TRUE(panels->widget()->isAncestorOf(box)) << name;
    }
    SaveScreenshot(*window.Main, QStringLiteral("small-screen"));
}

}  // namespace
