#pragma once

// The track view's picture: the car's line seen from above, coloured by sector, by speed or by
// where a compared ghost gains and loses, with its legend, scale bar and start marker, and the
// compared ghosts dashed over it, each in its colour. The screen, the PNG and the SVG all come from Paint, so
// there is one drawing of the picture.

#include "Drawing.h"
#include "Prepared_Track.h"
#include "Slip_Colouring.h"
#include "Track.h"
#include "Viewport.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace trailscope {

// Delta: the line by the compared ghost's slip rate (Set_Slip), once a delta is made.
enum class TColouring { Sector, Speed, Delta };

// What can be shown on its own: the grid, the three laps, after the finish.
enum TTrack_Layer { Grid_Layer = 0, Lap1_Layer = 1, Lap2_Layer = 2, Lap3_Layer = 3, Finish_Layer = 4 };
inline constexpr int Layer_Count = 5;
TTrack_Layer Layer_Of(int lap, bool finished);
inline TTrack_Layer Layer_Of(const TTrack_Section& section) {
    return Layer_Of(section.Lap, section.Finished);
}

class TTrack_Picture {
  public:
    static constexpr double Margin = 24; // pixels around the fitted line

    TTrack_Picture();

    void Set_Track(std::shared_ptr<const TPrepared_Track> track);
    void Set_Track(TTrack track) { Set_Track(Prepare_Track(std::move(track), true)); }
    // One compared ghost in place of any before.
    void Set_Other(std::shared_ptr<const TPrepared_Track> track, QString label);
    void Set_Other(TTrack track, QString label) {
        Set_Other(Prepare_Track(std::move(track), false), std::move(label));
    }
    void Clear_Other();
    // Several compared ghosts, in the order they were compared: that order gives each its colour
    // (Ghost_Colour(k + 1) for the k-th), on the line, the plots and the cars alike.
    std::size_t Add_Other(std::shared_ptr<const TPrepared_Track> track, QString label);
    void Set_Other_Track(std::size_t other, std::shared_ptr<const TPrepared_Track> track);
    void Remove_Other(std::size_t other);
    void Show_Other(std::size_t other, bool shown);
    bool Other_Shown(std::size_t other) const { return others_[other].Shown; }
    std::size_t Other_Count() const { return others_.size(); }
    const TTrack& Other(std::size_t other) const { return others_[other].Track->Track; }
    // The slip colour steps of Track()'s points, for the Delta colouring; null without a delta.
    void Set_Slip(std::shared_ptr<const TSlip_Colouring> slip);
    const std::shared_ptr<const TSlip_Colouring>& Slip() const { return slip_; }
    const TTrack& Track() const { return track_->Track; }
    // The first compared ghost's track (empty without).
    const TTrack& Other() const { return others_.empty() ? empty_->Track : Other(0); }
    bool Has_Other() const { return !others_.empty(); }
    // The speeds that the colour scale spans: the race's slowest and fastest known ones.
    std::pair<double, double> Speed_Range() const { return {track_->Speed_Low, track_->Speed_High}; }

    TColouring Colouring = TColouring::Sector;
    std::array<bool, Layer_Count> Shown{true, true, true, true, true};
    std::optional<std::size_t> Hovered; // a point of Track(), marked
    // Every car at one distance along the reference (a plot's cursor): their places, marked, the
    // others' in the order they were compared.
    struct TCars {
        TPlane_Point Reference;
        std::vector<TPlane_Point> Others;
        // Each other's place among those compared, for its colour; empty: Others are all, in order.
        std::vector<std::size_t> Ghosts;
    };
    std::optional<TCars> Cars;
    // The corners' numbers beside their apexes on the reference's line, on the outside of the
    // bend, where they hide no part of the line.
    struct TCorner_Label {
        TPlane_Point At;      // the apex
        TPlane_Point Outward; // a unit vector away from the bend's centre
        QString Text;         // "T3"
    };
    std::vector<TCorner_Label> Corner_Labels;
    // The replay's cars over everything else, the reference's first, each in its ghost's colour
    // with a trail of its last places (oldest first) fading behind it.
    struct TReplay_Mark {
        TPlane_Point At;
        std::vector<TPlane_Point> Trail;
        std::size_t Ghost = 0; // its colour's: 0 the reference, k the k-th other
    };
    std::vector<TReplay_Mark> Replay_Cars;
    // Records of Track() whose time lies in this span win over others as near the pointer: where
    // laps lie on one another, the pointer takes the one the plot shows.
    struct TTime_Span {
        double From = 0, To = 0; // ghost time
    };
    std::optional<TTime_Span> Preferred_Times;
    QString Empty_Text = QStringLiteral("No ghost to draw"); // in the middle, without points

    // The view: pixels per ghost unit, and the ghost place at the picture's centre.
    void Fit(QSizeF size);
    // A box of the ghost's plane fitted with the margin, as a stretch of the line is shown.
    void Fit_Box(QSizeF size, const TBox& box);
    void Zoom(QSizeF size, QPointF pointer, double factor);
    void Pan(QPointF pixels);
    // An arrow key's or a +/- key's step.
    void Step(QSizeF size, TView_Step step);
    double Scale() const { return view_.Scale(); }
    QPointF To_Screen(QSizeF size, double x, double y) const;
    QPointF To_Ghost(QSizeF size, QPointF screen) const;

    // The record of Track() nearest to a screen point, within a few pixels, among those shown;
    // one of Preferred_Times before any other.
    std::optional<std::size_t> Point_At(QSizeF size, QPointF screen, double pixels) const;

    void Paint(QPainter& painter, QSizeF size) const;
    // Paint in two layers: what moves with the pointer (the marked record, the cars) over the
    // rest, which the screen keeps as an image while Base_Key stays the same.
    void Paint_Base(QPainter& painter, QSizeF size) const;
    void Paint_Marks(QPainter& painter, QSizeF size) const;
    struct TBase_Key {
        std::uint64_t Revision = 0; // of the tracks and the slip steps
        double Scale = 0, X = 0, Y = 0, Width = 0, Height = 0;
        TColouring Colouring = TColouring::Sector;
        std::array<bool, Layer_Count> Shown{};
        QString Empty_Text, Other_Label;
        friend bool operator==(const TBase_Key&, const TBase_Key&) = default;
    };
    TBase_Key Base_Key(QSizeF size) const;

    // The legend's lines: the sections shown (by sector), then the compared ghost.
    struct TLegend_Row {
        QString Text;
        QColor Colour;
        bool Dashed = false;
        bool Dot = false; // a mark of the cars
    };
    static constexpr double Legend_Swatch = 18, Legend_Gap = 6;
    // Each text cut short in the middle to what a picture of that width spares a legend: a long
    // name never covers the map.
    std::vector<TLegend_Row> Legend_Rows(const QFontMetricsF& metrics, double width) const;

  private:
    // Of the reference without an other's index.
    const TDrawn_Line& Drawn_Points(std::optional<std::size_t> other, QSizeF size) const {
        return other ? others_[*other].Drawn.For_View(*others_[*other].Track, View(size))
                     : drawn_.For_View(*track_, View(size));
    }
    void Paint_Line(QPainter& painter, QSizeF size, std::optional<std::size_t> other) const;
    void Paint_Start(QPainter& painter, QSizeF size) const;
    void Paint_Corner_Labels(QPainter& painter, QSizeF size) const;
    void Paint_Replay(QPainter& painter, QSizeF size) const;
    void Paint_Legend(QPainter& painter, QSizeF size) const;
    // The legend's box in a picture of that size: its entries in as many columns as its height
    // needs; no width when it has nothing to say. The fit leaves it room, the painting fills it.
    struct TLegend_Box {
        std::vector<TLegend_Row> Entries;
        double Line = 0, Speed_Height = 0, Column_Width = 0, Width = 0, Height = 0;
        int Per_Column = 1;
    };
    TLegend_Box Legend_Box(const QFontMetricsF& metrics, QSizeF size) const;
    void Paint_Scale_Bar(QPainter& painter, QSizeF size) const;
    bool Is_Shown(const TTrack_Section& section) const { return Shown[Layer_Of(section)]; }

    QString Other_Labels() const;

    struct TOther_Line {
        std::shared_ptr<const TPrepared_Track> Track;
        QString Label;
        bool Shown = true;
        TDrawn_Points Drawn;
    };
    std::shared_ptr<const TPrepared_Track> track_, empty_;
    std::vector<TOther_Line> others_;
    std::shared_ptr<const TSlip_Colouring> slip_;
    std::uint64_t revision_ = 0;
    TViewport view_;
    TViewport View(QSizeF size) const;
    TDrawn_Points drawn_; // of the reference's track
};

} // namespace trailscope
