#pragma once
// HeightMapBox, the " Height Map " page beside the viewer and the testing page: the probe height
// map a run applies after the model, with every choice it is applied with, and its statistics.
//
// "Load Height Map ..." asks the window for a file (LoadRequested); LoadFile reads it and keeps its
// bytes, so that a change of units, zero point, outside policy, interpolation or triangulation
// reads the same bytes again with the new settings. A file or a setting that cannot be used leaves
// no map, and says why (the file and the line) in the box; LoadFile also gives that message back.
// Every change of the map is announced (MapChanged); the window attaches Map() to its registry.
// "Warp again" allows a program whose header records a map already.

#include <QGroupBox>
#include <optional>
#include <string>

#include "heightmap/HeightMap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class HeightMapBox : public QGroupBox {
    Q_OBJECT

  public:
    explicit HeightMapBox(QWidget* parent = nullptr);

    // Reads the file with the box's settings; gives the reason when it cannot be used.
    std::optional<std::string> LoadFile(const QString& fileName);
    void Clear();
    const std::optional<velmora::HeightMap>& Map() const { return Map_; }
    bool WarpAgain() const;
    QWidget* FirstInTabOrder() const;

  signals:
    void LoadRequested();
    void MapChanged();

  private:
    velmora::HeightMapSettings Settings() const;
    // Reads the kept bytes again; gives the reason when they cannot be used.
    std::optional<std::string> Reload();
    void ShowMap(const std::optional<std::string>& failure);

    std::string Bytes_;
    QString FileName_;
    std::optional<velmora::HeightMap> Map_;
    QPushButton* LoadButton_ = nullptr;
    QPushButton* ClearButton_ = nullptr;
    QComboBox* UnitsBox_ = nullptr;
    QComboBox* ZeroBox_ = nullptr;
    QComboBox* OutsideBox_ = nullptr;
    QComboBox* InterpolationBox_ = nullptr;
    QCheckBox* TriangulateCheck_ = nullptr;
    QCheckBox* AgainCheck_ = nullptr;
    QLabel* Statistics_ = nullptr;
};
