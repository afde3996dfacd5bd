// Velmora's desktop program: one window, closed to end the program.

#include <QApplication>
#include <string>
#include <vector>

#include "ui/MainWindow.h"
#include "ui/UserPrompts.h"
#include "ui/render/RenderCommand.h"

int main(int argc, char* argv[]) {
    // `velmora render ...` writes a picture and ends, with no window and no display.
    if (argc > 1 && std::string(argv[1]) == "render") {
        return velmora::RenderCommandMain(argc - 1, argv + 1);
    }
    QApplication application(argc, argv);
    // The names also name the user's settings (recent files, dialog folders) and cache folder.
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    MainWindow window(MakeDialogPrompts(), std::move(arguments));
    window.show();
    return QApplication::exec();
}
