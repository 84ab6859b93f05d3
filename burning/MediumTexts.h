#pragma once
// The disc in the burner's writer as the burner last read it, in the words its windows show.
// The burner hands this to the dialogs that show the disc.

#include <QString>

struct MediumTexts {
  QString status;     // the burner's status-bar text: "Empty CD [80:00, 703.12 MB]"
  QString type;       // "Empty CD", "No Disc in drive", ...
  QString size;       // the capacity; "" without a disc
  QString available;  // "" without a disc
};
