/*
 * Keeps a height map in two forms, the raw bytes of its file and the map parsed from them, and
 * parses again when a setting changes. The four choices and the Triangulate tick share one path:
 * Reload builds Map_ from Bytes_ with what Settings reads off the controls, then ShowMap fills the
 * label and emits MapChanged. LoadFile and Clear replace the bytes and the name first, then take
 * that path. Map_ is settled before the signal goes out, so a slot can read Map() at once.
 */
#include "ui/HeightMapBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "files/FileError.h"
#include "files/ProgramFile.h"
#include "heightmap/HeightMapError.h"
#include "ui/Latin1Text.h"

namespace {

// The first item becomes the current one, since filling an empty combo box selects index 0; it is
// therefore the default. The parent owns the box.
QComboBox* MakeChoice(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

}  // namespace

HeightMapBox::HeightMapBox(QWidget* parent) : QGroupBox(QStringLiteral(" Height Map "), parent) {
    setObjectName(QStringLiteral("HeightMapBox"));
    LoadButton_ = new QPushButton(QStringLiteral("Load Height &Map ..."), this);
    LoadButton_->setObjectName(QStringLiteral("LoadHeightMapCtl"));
    ClearButton_ = new QPushButton(QStringLiteral("No Map"), this);
    ClearButton_->setObjectName(QStringLiteral("ClearHeightMapCtl"));
    // Settings tells the items of these four boxes apart by index alone, so reordering or
    // inserting one means changing the index tests there too.
    UnitsBox_ = MakeChoice(this, "MapUnitsCtl", {QStringLiteral("mm"), QStringLiteral("in")});
    ZeroBox_ = MakeChoice(this, "MapZeroCtl",
                          {QStringLiteral("Origin, else first probe"), QStringLiteral("First probe"),
                           QStringLiteral("Absolute")});
    OutsideBox_ = MakeChoice(this, "MapOutsideCtl",
                             {QStringLiteral("Refuse (0.5 mm margin)"), QStringLiteral("Clamp"),
                              QStringLiteral("Extrapolate one cell")});
    InterpolationBox_ =
        MakeChoice(this, "MapInterpolationCtl", {QStringLiteral("Bilinear"), QStringLiteral("Bicubic")});
    TriangulateCheck_ = new QCheckBox(QStringLiteral("Triangulate"), this);
    TriangulateCheck_->setObjectName(QStringLiteral("MapTriangulateCtl"));
    AgainCheck_ = new QCheckBox(QStringLiteral("Warp again"), this);
    AgainCheck_->setObjectName(QStringLiteral("MapAgainCtl"));
    AgainCheck_->setToolTip(
        QStringLiteral("Apply a map to a program whose header says it was warped with one"));
    Statistics_ = new QLabel(QStringLiteral("No height map"), this);
    Statistics_->setObjectName(QStringLiteral("HeightMapStatsCtl"));
    Statistics_->setWordWrap(true);
    Statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* grid = new QGridLayout();
    grid->addWidget(LoadButton_, 0, 0);
    grid->addWidget(ClearButton_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Units"), this), 1, 0);
    grid->addWidget(UnitsBox_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Z 0 at"), this), 2, 0);
    grid->addWidget(ZeroBox_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Outside"), this), 3, 0);
    grid->addWidget(OutsideBox_, 3, 1);
    grid->addWidget(InterpolationBox_, 4, 0);
    grid->addWidget(TriangulateCheck_, 4, 1);
    grid->addWidget(AgainCheck_, 5, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Statistics_, 1);

    // One signal forwarded to another: the box opens no dialog, and the file comes back through
    // LoadFile.
    connect(LoadButton_, &QPushButton::clicked, this, &HeightMapBox::LoadRequested);
    connect(ClearButton_, &QPushButton::clicked, this, &HeightMapBox::Clear);
    // Connected only after the boxes are filled, so selecting the first items does not run Reload
    // or emit MapChanged during construction.
    for (QComboBox* choice : {UnitsBox_, ZeroBox_, OutsideBox_, InterpolationBox_}) {
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { ShowMap(Reload()); });
    }
    connect(TriangulateCheck_, &QCheckBox::toggled, this, [this] { ShowMap(Reload()); });
}

QWidget* HeightMapBox::FirstInTabOrder() const {
    return LoadButton_;
}

// Kept out of Settings and connected to nothing here: ticking it neither parses the map again nor
// emits MapChanged, so callers ask when they need it.
bool HeightMapBox::WarpAgain() const {
    return AgainCheck_->isChecked();
}

velmora::HeightMapSettings HeightMapBox::Settings() const {
    velmora::HeightMapSettings settings;
    // A format that stores its units (Candle, millimetres) refuses inches rather than mixing them.
    settings.Units =
        UnitsBox_->currentIndex() == 1 ? velmora::MapUnits::Inches : velmora::MapUnits::Millimetres;
    // Index 1 gives FirstProbe and 2 gives Absolute; anything else, 0 or the -1 of no selection,
    // falls through to Automatic. The other choices fall back to their first item likewise.
    settings.Zero = ZeroBox_->currentIndex() == 1   ? velmora::MapZero::FirstProbe
                    : ZeroBox_->currentIndex() == 2 ? velmora::MapZero::Absolute
                                                    : velmora::MapZero::Automatic;
    settings.Outside = OutsideBox_->currentIndex() == 1   ? velmora::OutsidePolicy::Clamp
                       : OutsideBox_->currentIndex() == 2 ? velmora::OutsidePolicy::Extrapolate
                                                          : velmora::OutsidePolicy::Refuse;
    settings.Interpolation = InterpolationBox_->currentIndex() == 1 ? velmora::GridInterpolation::Bicubic
                                                                    : velmora::GridInterpolation::Bilinear;
    settings.Triangulate = TriangulateCheck_->isChecked();
    return settings;
}

// A failed read throws before Bytes_ is assigned, so the earlier bytes, name and map stay and
// MapChanged is not emitted. A failed parse differs: the new bytes and name are kept, so changing
// a setting tries them again.
std::optional<std::string> HeightMapBox::LoadFile(const QString& fileName) {
    try {
        Bytes_ = velmora::ReadFileBytes(QFile::encodeName(fileName).toStdString());
    } catch (const velmora::FileError& error) {
        return std::string(error.what());
    }
    FileName_ = fileName;
    const std::optional<std::string> failure = Reload();
    ShowMap(failure);
    return failure;
}

std::optional<std::string> HeightMapBox::Reload() {
    // Emptied first, so that a Load that throws leaves no map made with the old settings.
    Map_.reset();
    // No file is not a failure; ShowMap tells it from success by the empty Map_.
    if (FileName_.isEmpty()) {
        return std::nullopt;
    }
    try {
        Map_ = velmora::HeightMap::Load(Bytes_, QFile::encodeName(FileName_).toStdString(), Settings());
    } catch (const velmora::HeightMapError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// The empty name makes Reload stop after dropping the map; the choices keep their values for the
// next file.
void HeightMapBox::Clear() {
    Bytes_.clear();
    FileName_.clear();
    ShowMap(Reload());
}

void HeightMapBox::ShowMap(const std::optional<std::string>& failure) {
    // Tested before Map_, which is empty after a failure too and would otherwise hide the reason.
    if (failure) {
        Statistics_->setText(QStringLiteral("Not used: ") + Latin1Text(*failure));
    } else if (!Map_) {
        Statistics_->setText(QStringLiteral("No height map"));
    } else {
        const velmora::HeightMap& map = *Map_;
        QString text = Latin1Text(map.FileName()) + QStringLiteral(": ") +
                       Latin1Text(std::string(velmora::MapFormatName(map.Probes().Format))) +
                       QStringLiteral(", ") + Latin1Text(std::string(map.UnitName())) + QStringLiteral("\n") +
                       Latin1Text(map.ZeroText()) + QStringLiteral("\nOutside: ") +
                       Latin1Text(map.OutsideText());
        for (const std::string& line :
             velmora::DescribeMapStatistics(map.Statistics(), std::string(map.UnitName()))) {
            text += QStringLiteral("\n") + Latin1Text(line);
        }
        Statistics_->setText(text);
    }
    // Emitted in all three cases, even when a choice changes with no file loaded, so a slot must
    // cope with an empty Map().
    emit MapChanged();
}
