// MainWindow's height map: the box on its own page, its file dialog, and the map put on the
// registry, so that the profile shows it along its line and every run applies it.

#include <QString>

#include "ui/HeightMapBox.h"
#include "ui/Latin1Text.h"
#include "ui/MainWindow.h"
#include "ui/WarpPanel.h"

void MainWindow::BuildHeightMapBox() {
    HeightMapBox_ = new HeightMapBox(this);
    connect(HeightMapBox_, &HeightMapBox::LoadRequested, this, &MainWindow::onLoadHeightMapClicked);
    connect(HeightMapBox_, &HeightMapBox::MapChanged, this, &MainWindow::onHeightMapChanged);
}

void MainWindow::onLoadHeightMapClicked() {
    if (RunActive_) {
        return;
    }
    const QString chosen = Prompts_->GetOpenFileName(this, Recent_.LastFolder(QStringLiteral("heightmap")));
    if (chosen.isEmpty()) {
        return;
    }
    Recent_.NoteFolderOf(QStringLiteral("heightmap"), chosen);
    LoadHeightMap(chosen);
}

void MainWindow::LoadHeightMap(const QString& fileName) {
    if (RunActive_) {
        return;
    }
    if (const std::optional<std::string> failure = HeightMapBox_->LoadFile(fileName)) {
        Prompts_->ShowError(this, Latin1Text(*failure));
    }
}

void MainWindow::onHeightMapChanged() {
    // The box is disabled while a run goes on: the registry the run reads never changes under it.
    Models_.AttachHeightMap(HeightMapBox_->Map());
    WarpPanel_->RedrawProfile();
    const velmora::HeightMap* map = Models_.AttachedHeightMap();
    SetStatusText(map == nullptr ? QStringLiteral("No height map")
                                 : QStringLiteral("Height map ") + Latin1Text(map->FileName()) +
                                       QStringLiteral(" applied after the model"));
}

bool MainWindow::HeightMapReady() {
    if (Models_.CurrentModel() == velmora::kHeightMapSlot && Models_.AttachedHeightMap() == nullptr) {
        Prompts_->ShowError(this, QStringLiteral("The Height Map model needs a height map: load one first."));
        return false;
    }
    return true;
}

bool MainWindow::WarpAgainWithMap() const {
    return HeightMapBox_->WarpAgain();
}
