/*
 * Moves a time through a replay and shows the cars' state at it. The slider, the buttons, the
 * arrow keys and the timer change time_, and Show_Time then works out frame_, writes the clock and
 * the gaps and emits Moved for whoever draws the cars. Set_Replay has to give a replay first:
 * until then the panel is disabled, and playing, stepping and seeking return at once. Times are
 * seconds as doubles, but whole milliseconds on the slider.
 */
#include "Replay_Panel.h"

#include "Delta_Text.h"
#include "Qt_Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace trailscope {

namespace {

constexpr std::array<double, 6> Speeds = {0.25, 0.5, 1, 2, 4, 8};
// An index into Speeds, not a factor.
constexpr int Normal_Speed = 2; // ×1

int Milliseconds(double seconds) {
    // Rounded, not cut: 1.2346 s gives 1235, where the cast alone would give 1234.
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

TReplay_Panel::TReplay_Panel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Replay_Panel"));
    // The function owns its timer through the shared pointer, so the timer lives as long as Clock
    // or a copy of it, and goes when another clock is set.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    Clock = [steady] { return steady->elapsed(); };

    Back_Button = new QPushButton(QStringLiteral("\u25c0"), this);
    Back_Button->setObjectName(QStringLiteral("Replay_Back"));
    Back_Button->setToolTip(QStringLiteral("A record back (\u2190 while paused)"));
    Play_Button = new QPushButton(QStringLiteral("Play"), this);
    Play_Button->setObjectName(QStringLiteral("Replay_Play"));
    Play_Button->setToolTip(QStringLiteral("Play or pause the replay (Space)"));
    On_Button = new QPushButton(QStringLiteral("\u25b6"), this);
    On_Button->setObjectName(QStringLiteral("Replay_On"));
    On_Button->setToolTip(QStringLiteral("A record on (\u2192 while paused)"));
    for (QPushButton* button : {Back_Button, On_Button})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 12);
    Speed_Box = new QComboBox(this);
    Speed_Box->setObjectName(QStringLiteral("Replay_Speed"));
    for (const double speed : Speeds)
        Speed_Box->addItem(QStringLiteral("\u00d7%1").arg(speed));
    Speed_Box->setCurrentIndex(Normal_Speed);
    Clock_Label = new QLabel(this);
    Clock_Label->setObjectName(QStringLiteral("Replay_Clock"));
    // Digits of one width would be steadier, but the game's own clock is in the window's font.
    Clock_Label->setMinimumWidth(
        Clock_Label->fontMetrics().horizontalAdvance(QStringLiteral("-00' 00\" 00")) + 8);
    Time_Slider = new QSlider(Qt::Horizontal, this);
    Time_Slider->setObjectName(QStringLiteral("Replay_Time"));
    Time_Slider->setRange(0, 0);
    Mode_Box = new QComboBox(this);
    Mode_Box->setObjectName(QStringLiteral("Replay_Mode"));
    Mode_Box->addItems({QStringLiteral("By time"), QStringLiteral("By place")});
    Mode_Box->setToolTip(QStringLiteral("By time: each car where it was at that moment of its race. "
                                        "By place: the others where they were when the reference "
                                        "passed its place (the delta's view)."));
    Follow_Box = new QCheckBox(QStringLiteral("F&ollow"), this);
    Follow_Box->setObjectName(QStringLiteral("Replay_Follow"));
    Follow_Box->setToolTip(QStringLiteral("Keep the reference's car in the middle of the map"));
    Gaps_Label = new QLabel(this);
    Gaps_Label->setObjectName(QStringLiteral("Replay_Gaps"));
    Gaps_Label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Two rows, so that the map's column can be narrow: the clock and its slider, then how the
    // cars are lined up and the gaps between them, which a long name may cut short.
    Gaps_Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : std::initializer_list<QWidget*>{Back_Button, Play_Button, On_Button, Clock_Label})
        controls->addWidget(part);
    controls->addWidget(Time_Slider, 1);
    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    for (QWidget* part : std::initializer_list<QWidget*>{Speed_Box, Mode_Box, Follow_Box})
        choices->addWidget(part);
    choices->addWidget(Gaps_Label, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    layout->addLayout(controls);
    layout->addLayout(choices);

    Frame_Timer = new QTimer(this);
    Frame_Timer->setInterval(Frame_Milliseconds);
    Frame_Timer->setTimerType(Qt::PreciseTimer);
    connect(Frame_Timer, &QTimer::timeout, this, &TReplay_Panel::Advance);
    connect(Play_Button, &QPushButton::clicked, this, &TReplay_Panel::Toggle_Play);
    connect(Back_Button, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(On_Button, &QPushButton::clicked, this, [this] { Step(1); });
    // Set_Replay and Show_Time block this signal when they set the slider themselves, so a value
    // that arrives here is a move from outside: 12345 becomes 12.345 s.
    connect(Time_Slider, &QSlider::valueChanged, this, [this](int value) { Set_Time(value / 1000.0); });
    // The time stays, but the frame and the gaps depend on the mode and are worked out anew.
    connect(Mode_Box, &QComboBox::currentIndexChanged, this, [this] { Show_Time(); });
    connect(Follow_Box, &QCheckBox::toggled, this, [this] { emit Moved(); });
    // The arrows of the slider and the buttons step the replay rather than move the slider by
    // its own steps or the map.
    for (QWidget* part :
         std::initializer_list<QWidget*>{Time_Slider, Play_Button, Back_Button, On_Button, Follow_Box})
        part->installEventFilter(this);
    Show_Playing();
    setEnabled(false);
}

// The names go by the cars' index in a frame, the reference first. A replay exchanged while
// playing goes on playing from the time kept.
void TReplay_Panel::Set_Replay(std::shared_ptr<const TReplay> replay, QStringList names) {
    replay_ = std::move(replay);
    names_ = std::move(names);
    setEnabled(replay_ != nullptr);
    if (!replay_) {
        Reset();
        return;
    }
    // setRange may pull the slider's value into the new range; its signal would then run Set_Time
    // and make the replay active though nobody moved anything.
    const QSignalBlocker block(Time_Slider);
    Time_Slider->setRange(Milliseconds(replay_->Start()), Milliseconds(replay_->End()));
    Time_Slider->setPageStep(5000);
    Time_Slider->setSingleStep(100);
    // A time of 95 s in a replay that ends at 80 s becomes 80 s.
    time_ = std::clamp(time_, replay_->Start(), replay_->End());
    Show_Time();
}

void TReplay_Panel::Reset() {
    Pause();
    active_ = false;
    time_ = 0;
    if (replay_)
        time_ = std::clamp(time_, replay_->Start(), replay_->End());
    Show_Time();
}

TReplay_Mode TReplay_Panel::Mode() const {
    // Rests on the order of the items in Mode_Box; an index of -1, nothing chosen, counts as by
    // time.
    return Mode_Box->currentIndex() == 1 ? TReplay_Mode::By_Place : TReplay_Mode::By_Time;
}

double TReplay_Panel::Speed() const {
    // With nothing chosen the index is -1, which the clamp turns into the first speed instead of a
    // read outside the array.
    return Speeds[static_cast<std::size_t>(std::clamp(Speed_Box->currentIndex(), 0, int(Speeds.size()) - 1))];
}

bool TReplay_Panel::Following() const {
    return Follow_Box->isChecked();
}

void TReplay_Panel::Set_Time(double time) {
    if (!replay_)
        return;
    // Playing is not stopped by a jump: the next Advance goes on from the new time.
    time_ = std::clamp(time, replay_->Start(), replay_->End());
    active_ = true;
    Show_Time();
}

void TReplay_Panel::Play() {
    if (!replay_ || playing_)
        return;
    // From the end, the race again.
    if (time_ >= replay_->End())
        time_ = replay_->Start();
    active_ = true;
    playing_ = true;
    // Taken afresh at each start, or the first frame would add the whole length of the pause,
    // times the speed, to the time.
    last_frame_ = Clock();
    Frame_Timer->start();
    Show_Playing();
    Show_Time();
}

// The time and active_ are kept, so the cars stay where they stopped and Play goes on from there.
void TReplay_Panel::Pause() {
    playing_ = false;
    Frame_Timer->stop();
    Show_Playing();
}

void TReplay_Panel::Toggle_Play() {
    if (playing_)
        Pause();
    else
        Play();
}

void TReplay_Panel::Step(int direction) {
    if (!replay_ || playing_)
        return;
    // Through Set_Time the new time is clamped to the span and the replay becomes active.
    Set_Time(replay_->Step(time_, direction));
}

bool TReplay_Panel::Step_Key(const QKeyEvent& key) {
    // Arrow keys may carry the keypad modifier, so that bit is ignored; with Shift, Ctrl or Alt
    // the key is left to the caller.
    if ((key.key() != Qt::Key_Left && key.key() != Qt::Key_Right) ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !replay_ || !active_ || playing_)
        return false;
    Step(key.key() == Qt::Key_Right ? 1 : -1);
    return true;
}

void TReplay_Panel::Advance() {
    if (!playing_ || !replay_)
        return;
    const qint64 now = Clock();
    // The clock decides, not the number of ticks: 40 ms since the last frame at ×2 add 0.08 s, so
    // a late tick makes a longer move and not a slower replay.
    const double elapsed = double(now - last_frame_) / 1000;
    last_frame_ = now;
    time_ = std::min(time_ + elapsed * Speed(), replay_->End());
    // The time has been cut to the end exactly, so this holds on the last frame, which is still
    // shown after the pause.
    if (time_ >= replay_->End())
        Pause();
    Show_Time();
}

bool TReplay_Panel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Here the arrows are the replay's even before it is active; while playing they do
            // nothing rather than fight the clock.
            if (!playing_)
                Step(key->key() == Qt::Key_Right ? 1 : -1);
            // Taken while playing too: passed on, the arrow would move the slider by its own step,
            // and the time with it, or move the focus between the buttons.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TReplay_Panel::Show_Playing() {
    Play_Button->setText(playing_ ? QStringLiteral("Pause") : QStringLiteral("Play"));
    Back_Button->setEnabled(!playing_);
    On_Button->setEnabled(!playing_);
}

// Brings the slider, the clock, the gaps and frame_ in line with time_ and the mode. Moved comes
// last, so that a listener reading Frame() gets the new one.
void TReplay_Panel::Show_Time() {
    if (!replay_) {
        frame_ = {};
        Clock_Label->setText(QString());
        Gaps_Label->setText(QString());
        emit Moved();
        return;
    }
    {
        // Unblocked, setValue would come back through Set_Time with the time rounded to a
        // millisecond, and would make the replay active even from Reset.
        const QSignalBlocker block(Time_Slider);
        Time_Slider->setValue(Milliseconds(time_));
    }
    frame_ = replay_->At(time_, Mode());
    Clock_Label->setText(Utf8_To_QString(Race_Clock_Text(time_)));
    QStringList gaps;
    // Car 0 is the reference, which the others' gaps are measured against.
    for (std::size_t k = 1; k < frame_.Cars.size(); ++k) {
        const TReplay_Car& car = frame_.Cars[k];
        const QString name = k < static_cast<std::size_t>(names_.size()) ? names_[int(k)] : QString();
        if (!car.Gap_Seconds) {
            gaps << QStringLiteral("%1: no gap here").arg(name);
            continue;
        }
        QString gap = Utf8_To_QString(Seconds_Delta_Text(*car.Gap_Seconds)) + QStringLiteral(" s");
        if (car.Gap_Units) {
            // Whole units, signed as the delta is: above 0 behind.
            const long units = std::lround(*car.Gap_Units);
            // The number brings its own minus, so only a plus is added: 12.4 gives +12, -3.6 gives
            // -4 and 0.3 a plain 0.
            gap = QStringLiteral("%1%2 units, %3")
                      .arg(units > 0 ? QStringLiteral("+") : QString())
                      .arg(units)
                      .arg(gap);
        }
        // Both texts go in with one call, so that a %2 within a ghost's name is not filled with
        // the gap.
        gaps << QStringLiteral("%1: %2").arg(name, gap);
    }
    Gaps_Label->setText(gaps.join(QStringLiteral(" · ")));
    Gaps_Label->setVisible(!gaps.isEmpty());
    emit Moved();
}

} // namespace trailscope
