#pragma once

// The track view: its own resizable window beside the main one, showing the ghost that the main
// window shows, with a second ghost to compare against and the table of their times.

#include "Base_Structure.h"
#include "Ghost_Compare.h"
#include "Track_Picture.h"
#include "User_Interaction.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace trailscope {

// Draws the picture and takes the mouse and keys: wheel zoom, drag, double-click and F to fit.
class TTrack_View final : public QWidget {
    Q_OBJECT

  public:
    static constexpr double Wheel_Factor = 1.25; // a notch of the wheel
    static constexpr double Hover_Pixels = 12;

    explicit TTrack_View(QWidget* parent = nullptr);
    TTrack_Picture Picture;
    // Fits again and redraws; the view stays fitted through resizes until zoomed or panned.
    void Fit();
    QSize sizeHint() const override { return {700, 560}; }

  signals:
    void Hover_Changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Hover(QPointF at);
    bool fitted_ = true;
    std::optional<QPointF> dragged_from_;
};

class TTrack_Window final : public QWidget {
    Q_OBJECT

  public:
    TTrack_Window(TUser_Interaction& interaction, QWidget* parent);

    // The ghost of the main window; an empty name clears the view.
    void Show_Ghost(const TFlexible_Byte_Array& image, TGhost_Kind kind, const QString& file_name);
    void Clear_Ghost();

    // The commands of the window's buttons, for the keys and the tests.
    void Compare_With();
    void Open_Other(const QString& file_name);
    void Clear_Comparison();
    void Save_Picture();
    void Save_Picture_To(const QString& file_name);

    TTrack_View* View;
    QComboBox* Colouring_Box;
    std::array<QCheckBox*, Layer_Count> Layer_Boxes{};
    std::array<QPushButton*, 3> Lap_Alone_Buttons{};
    QPushButton *All_Laps_Button, *Fit_Button, *Compare_Button, *Clear_Compare_Button, *Save_Button;
    QTableWidget* Compare_Table;
    QSplitter* Splitter;
    QLabel* Hover_Line;
    QFileDialog* Compare_Dialog;
    QFileDialog* Save_Dialog;

  private:
    void Update_Layers();
    void Update_Hover();
    void Update_Comparison();

    TUser_Interaction& interaction_;
    TGhost_Times times_{};
    TGhost_Times other_times_{};
    QString file_name_, other_name_;
    bool has_ghost_ = false;
};

} // namespace trailscope
