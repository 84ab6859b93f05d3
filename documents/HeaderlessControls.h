#pragma once
// Pieces the two dialogs for header-less files share: the sample rates they offer and their
// groups of option buttons.

#include <QString>
#include <cstdint>
#include <functional>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace docs {

// The sample rates in the order of the frequency buttons F1, F2, ...
struct RateButton {
  const char* caption;
  int32_t rate;
};
inline constexpr RateButton kHeaderlessRates[] = {{"8000", 8000},   {"16000", 16000}, {"24000", 24000},
                                                  {"32000", 32000}, {"11025 ", 11025}, {"22050", 22050},
                                                  {"44100", 44100}, {"48000", 48000}, {"6000", 6000},
                                                  {"12000", 12000}};

// An option button with its control name.
QRadioButton* OptionButton(QWidget* parent, const QString& name, const QString& caption);

// The frequency group: the first `count` rates as buttons F1..F<count> in buttons[1..count],
// `rows` to a column; a click on button i calls clicked(i).
QGroupBox* FrequencyGroup(QWidget* owner, const QString& title, int count, int rows, QRadioButton** buttons,
                          const std::function<void(int)>& clicked);

// The channels group: "Mono" and "Stereo" as P1 and P2 in buttons[1..2].
QGroupBox* ChannelsGroup(QWidget* owner, QRadioButton** buttons, const std::function<void(int)>& clicked);

}  // namespace docs
