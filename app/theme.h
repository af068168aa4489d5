#pragma once

class QApplication;

namespace kestrova {

// The dark Material-style theme with a cyan accent, for every widget of the application.
void apply_theme(QApplication &application);

} // namespace kestrova
