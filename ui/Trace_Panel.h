#pragma once

// The speed traces under the delta plot and a second plot of a channel chosen (longitudinal or
// lateral acceleration, elevation), for the reference and each ghost compared with it; and beside
// the map, the corner table (the window places it). Alone, the reference's traces are made here
// off the window's thread; compared, they come made with the delta.

#include "Prepared_Traces.h"
#include "Prepared_Track.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QTableView;

namespace trailscope {

class TBackground_Work;
class TCorner_Model;
class TTrace_Plot_View;

class TTrace_Panel final : public QWidget {
    Q_OBJECT

  public:
    explicit TTrace_Panel(QWidget* parent);
    ~TTrace_Panel() override;

    // Makes the reference's own traces over its race, off the window's thread.
    void Make_Alone(std::shared_ptr<const TPrepared_Track> reference, const TGhost_Race& race, QString name);
    // The reference's part of the traces shown, at once, where they are of its race: what the
    // panel shows when a comparison goes. False where there is no such part to keep.
    bool Keep_Reference_Alone();
    // Shows traces made elsewhere (with a delta), the ghosts' names in their order.
    void Show(std::shared_ptr<const TPrepared_Traces> traces, QStringList names);
    // Nothing shown, with a word of why (or while what is awaited is made).
    void Show_Nothing(const QString& status);
    void Clear() { Show_Nothing(QString()); }
    const std::shared_ptr<const TPrepared_Traces>& Traces() const { return traces_; }
    // The ghosts whose curves are left out, by their place in the traces (the reference's 0).
    void Set_Hidden(const std::vector<bool>& hidden);
    bool Computing() const;

    // The third plot's channel, as the box chooses it.
    static constexpr TTrace_Channel Channels[] = {TTrace_Channel::Long_Accel, TTrace_Channel::Lat_Accel,
                                                  TTrace_Channel::Elevation};

    QLabel* Status;
    TTrace_Plot_View *Speed_Plot, *Channel_Plot;
    QComboBox* Channel_Box;
    TCorner_Model* Corner_Model;
    QTableView* Corner_Table;

  signals:
    // New traces, or none.
    void Traces_Changed();
    // A corner's row was clicked: its index in the traces' corner table.
    void Corner_Chosen(int corner);

  private:
    std::unique_ptr<TBackground_Work> work_;
    std::shared_ptr<const TPrepared_Traces> traces_;
};

} // namespace trailscope
