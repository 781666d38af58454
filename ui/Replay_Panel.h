#pragma once

// The replay under the track view's map: a time slider, Play/Pause, the speed, a record back or
// on, the race clock as the game shows it, the cars lined up by time or by place, and whether the
// map follows the reference's car. The clock is the real time elapsed, so that ×1 is the game's
// own speed whatever the frame rate; a timer only asks for frames.
//
// The replay is active from the first Play, move of the slider, step or jump until the ghosts
// change: only then are its cars on the map and do the map's ← and → step it (while paused), so
// that the map keeps its keys for those who never replay.

#include "Replay.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace trailscope {

class TReplay_Panel final : public QWidget {
    Q_OBJECT

  public:
    explicit TReplay_Panel(QWidget* parent);

    // The ghosts replayed; null stops and clears it. The time stays where it was, within the new
    // replay's span, and so does whether it is active.
    void Set_Replay(std::shared_ptr<const TReplay> replay, QStringList names);
    // Stops, goes back to the race's start and hides the cars: new ghosts.
    void Reset();
    const std::shared_ptr<const TReplay>& Replay() const { return replay_; }

    bool Active() const { return active_; }
    bool Playing() const { return playing_; }
    double Time() const { return time_; }
    TReplay_Mode Mode() const;
    double Speed() const;
    bool Following() const;
    // The frame at the time shown (empty without a replay).
    const TReplay_Frame& Frame() const { return frame_; }

    // Each makes the replay active.
    void Set_Time(double time);
    void Play();
    void Pause();
    void Toggle_Play();
    // A record of the reference back (-1) or on, while paused.
    void Step(int direction);
    // ← and → of the map or of this panel while active and paused: a step. True if taken.
    bool Step_Key(const QKeyEvent& key);
    // A frame: the time moves on by the clock's milliseconds since the last one times the speed.
    void Advance();

    // Milliseconds of a steady clock; tests set their own.
    std::function<qint64()> Clock;

    QSlider* Time_Slider;
    QPushButton *Play_Button, *Back_Button, *On_Button;
    QComboBox *Speed_Box, *Mode_Box;
    QCheckBox* Follow_Box;
    QLabel *Clock_Label, *Gaps_Label;
    QTimer* Frame_Timer;

    static constexpr int Frame_Milliseconds = 16;

  signals:
    // The time, the mode or the replay changed: the cars move.
    void Moved();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Show_Time();
    void Show_Playing();

    std::shared_ptr<const TReplay> replay_;
    QStringList names_;
    TReplay_Frame frame_;
    double time_ = 0;
    bool active_ = false, playing_ = false;
    qint64 last_frame_ = 0;
};

} // namespace trailscope
