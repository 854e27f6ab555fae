#pragma once
// Turns a raster map and its GPS records into a graphics scene: the picture,
// the track coloured by speed, markers of the start and end of movement, of
// stops and of the satellite signal, the marker of the current position and
// the note a clicked marker opens.

#include <QGraphicsScene>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <memory>

#include "app/views/map/IMap.h"
#include "app/views/map/MapProjection.h"
#include "common/InterfacePtr.h"

class MapCanvas;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QMouseEvent;
class RasterMap;

class MapRenderer : public QObject {
    Q_OBJECT

public:
    class MapItem;
    class GraphPOI;
    class NoteItem;
    class Track;

    MapRenderer();
    ~MapRenderer() override;

    void setView(MapCanvas* view);
    MapCanvas* view() const { return view_; }
    QGraphicsScene* scene() const { return scene_; }

    // Held by reference; setting a map does not rebuild.
    void setMap(IMap* map);
    IMap* map() const { return map_.Get(); }

    void setGreenSpeed(int kmh) { greenSpeed_ = kmh; }
    void setYellowSpeed(int kmh) { yellowSpeed_ = kmh; }
    int greenSpeed() const { return greenSpeed_; }
    int yellowSpeed() const { return yellowSpeed_; }
    // Minutes a stop must exceed to get a marker; rebuilds when stops are drawn.
    void setStopTime(int minutes);

    // Builds the scene from a raster map. A build lets events through once per
    // record; a rebuild asked for meanwhile runs once after it.
    void rebuild();
    void setCurrentRecord(const CommonData::GPSData& record);

    QPointF toScene(float longitude, float latitude) const;
    QPointF fromScene(const QPointF& point) const;
    bool clampToMap(float& longitude, float& latitude) const;
    bool insideMap(float longitude, float latitude) const;
    bool insideRect(const QPointF& point) const;

    // The last build's start, end, stop and signal markers.
    const QList<GraphPOI*>& markers() const { return markers_; }
    GraphPOI* positionMarker() const { return position_.get(); }
    NoteItem* note() const { return note_; }
    Track* track() const { return track_.get(); }
    QRectF pictureRect() const { return pictureRect_; }
    // Why the last picture asked for did not load, naming it; empty once one
    // loaded.
    QString pictureProblem() const { return pictureProblem_; }
    // Finished builds since construction.
    int builds() const { return builds_; }

    // Opens the note of a pressed marker, replacing an open one.
    void openNote(const GraphPOI& marker);
    void closeNote();

    bool drawTrack = true;
    bool drawSatelliteSignal = false;
    bool drawStops = false;

signals:
    // A build loaded the picture of another path (or failed to).
    void pictureLoaded();

public slots:
    void on_mouse_press(QMouseEvent*);
    void on_mouse_move(QMouseEvent* event);
    void on_mouse_release(QMouseEvent*);

private:
    struct BuildState;

    void buildScene(const RasterMap& map);
    void loadPicture(const RasterMap& map);
    void clearMarkers();
    GraphPOI* addMarker(int kind, const QPointF& at, const CommonData::GPSData& record);
    void walkValid(BuildState& state, const CommonData::GPSData& record);
    void walkInvalid(BuildState& state);
    QString stopText(const CommonData::DateTime& start, long long seconds) const;

    Common::InterfacePtr<IMap> map_;
    QGraphicsScene* scene_;
    MapCanvas* view_ = nullptr;
    std::string picturePath_;
    QString pictureProblem_;
    QPixmap picture_;
    std::unique_ptr<QGraphicsPixmapItem> pictureItem_;
    QRectF pictureRect_;
    MapBounds bounds_;
    std::unique_ptr<Track> track_;
    QList<GraphPOI*> markers_;
    std::unique_ptr<GraphPOI> position_;
    bool positionShown_ = false;
    NoteItem* note_ = nullptr;
    bool noteJustOpened_ = false;
    int greenSpeed_ = 0;
    int yellowSpeed_ = 0;
    int stopTime_ = 0;

    bool building_ = false;
    bool rebuildPending_ = false;
    int builds_ = 0;
};
